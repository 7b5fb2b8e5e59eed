// Linked lists made by clicking through the real pages, then mailed by the real service: a list on a
// PostgreSQL table chosen by typing its connect string into the ODBC picker, one on an SQLite file that
// the driver manager knows as a data source, and one on an Access file that a Debian package ships.
// Every member of the outside table gets one message, with the chosen columns filled in.
#include "platform/database/connect_string.h"
#include "storage/list_chain.h"
#include "support/shipped_access_file.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "wizard/pages/linked_sheet.h"

#include <map>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace calvetta::testing {
namespace {

using wizard::NewListPage;

enum class Source
{
    Postgres, // a connect string typed into the picker
    Sqlite,   // a data source of the driver manager, chosen from the picker's list
};

struct Member
{
    QString address, first, town;
};
const std::vector<Member> kMembers{
    {QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Graz")},
    {QStringLiteral("bob@example.org"), QStringLiteral("Bob"), QStringLiteral("Linz")},
    {QStringLiteral("cy@example.org"), QStringLiteral("Cy"), QStringLiteral("Wels")}};
const QString kTable = QStringLiteral("Club Members");

// What the picker is told, and the connect string that the list keeps.
struct OutsideTable
{
    QString connectString;
    QString dataSourceName; // empty: typed as a connect string
};

class LinkedListTest : public ::testing::TestWithParam<std::tuple<Language, Source>>
{
protected:
    Language language() const { return std::get<0>(GetParam()); }
    Source source() const { return std::get<1>(GetParam()); }

    // The members' table, with names that need quoting: blanks and capitals.
    static void FillMembers(db::Connection& outside)
    {
        const auto q = [&](const char* name) { return outside.Quote(QLatin1String(name)); };
        outside.Execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(100), %3 VARCHAR(100), %4 VARCHAR(100))")
                            .arg(outside.Quote(kTable), q("E Mail"), q("First Name"), q("Town")));
        for (const Member& member : kMembers)
            outside.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(outside.Quote(kTable)),
                            {member.address, member.first, member.town});
    }

    OutsideTable MakeOutsideTable()
    {
        if (source() == Source::Postgres) {
            m_postgres = MakeTestDatabase(Backend::Postgres);
            FillMembers(*m_postgres.connection);
            return {m_postgres.connectString, {}};
        }
        // A user data source in an odbc.ini of the tests' own, as a user would have set one up. The
        // driver manager reads that file once a process, so it names the same database file for every
        // test, made anew each time.
        static const TempFolder sources;
        const QString file = sources.Path(QStringLiteral("Club Data.db"));
        QFile::remove(file);
        FillMembers(*db::Connection::CreateEmbedded(file));
        const QString ini = sources.Path(QStringLiteral("odbc.ini"));
        WriteBytes(ini, QStringLiteral("[Club Source]\nDriver=SQLite3\nDatabase=%1\n").arg(file).toUtf8());
        qputenv("ODBCINI", ini.toUtf8());
        return {QStringLiteral("DSN=Club Source"), QStringLiteral("Club Source")};
    }

    WizardWorld world{language()};
    SmtpSink sink;
    TestDatabase m_postgres;
};

// The picker: the data source clicked in its list, or the connect string typed; then OK.
void AnswerPicker(const OutsideTable& outside, Language language)
{
    AnswerNextDialog([outside, language](QDialog& dialog) {
        if (outside.dataSourceName.isEmpty()) {
            auto& edit = Find<QLineEdit>(dialog, "dataSourceConnectEdit");
            edit.selectAll();
            edit.insert(outside.connectString);
        } else {
            auto& list = Find<QTreeWidget>(dialog, "dataSourceList");
            const QList<QTreeWidgetItem*> found = list.findItems(outside.dataSourceName, Qt::MatchExactly);
            if (found.isEmpty())
                return ADD_FAILURE() << "the picker does not list the data source", dialog.reject();
            LinkedSheet::ClickRow(list, list.indexOfTopLevelItem(found.front()));
        }
        const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
        if (!shots.isEmpty())
            dialog.grab().save(
                QStringLiteral("%1/wizard-%2-odbc-picker.png").arg(shots, LanguageCode(language)));
        Find<QPushButton>(dialog, "dataSourceOkButton").click();
    });
}

// The table, e-mail column, further columns and summary pages, clicked through to Finish; `email` is the
// e-mail column's row, `further` the further columns' rows in the available list.
void ClickToFinish(LinkedSheet& linked, WizardWorld& world, const QString& table, int email,
                   const std::vector<int>& further, const QString& expectedSource)
{
    QWizard& sheet = linked.sheet();
    ASSERT_TRUE(linked.WaitFor(wizard::SourceTablePage));
    auto& tables = Find<QListWidget>(sheet, "tableList");
    Next(sheet);
    EXPECT_EQ(linked.LastShown().text, world.run.T(wizard::Text::NoTableChosen));
    ASSERT_EQ(sheet.currentId(), wizard::SourceTablePage);
    const QList<QListWidgetItem*> found = tables.findItems(table, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << tables.count();
    LinkedSheet::ClickRow(tables, tables.row(found.front()));
    ASSERT_TRUE(linked.WaitFor(wizard::SourceTablePage));
    ASSERT_GT(Find<QTreeWidget>(sheet, "tableColumnList").topLevelItemCount(), email)
        << Find<QLabel>(sheet, "tableStatusLabel").text().toStdString();
    world.Shoot(sheet, QStringLiteral("table"));
    Next(sheet);

    ASSERT_TRUE(linked.WaitFor(wizard::EmailColumnPage));
    auto& columns = Find<QTreeWidget>(sheet, "emailColumnList");
    Next(sheet);
    EXPECT_EQ(linked.LastShown().text, world.run.T(wizard::Text::NoEmailColumn));
    ASSERT_LT(email, columns.topLevelItemCount());
    LinkedSheet::ClickRow(columns, email);
    Button(sheet, "useAsEmailButton").click();
    EXPECT_EQ(columns.topLevelItem(email)->text(2), QStringLiteral("[Email]"));
    world.Shoot(sheet, QStringLiteral("email"));
    Next(sheet);

    ASSERT_TRUE(linked.WaitFor(wizard::FurtherColumnsPage));
    auto& available = Find<QListWidget>(sheet, "availableColumnList");
    for (std::size_t i = 0; i < further.size(); ++i)
        LinkedSheet::ClickRow(available, further[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    Button(sheet, "addColumnButton").click();
    EXPECT_EQ(Find<QListWidget>(sheet, "chosenColumnList").count(), int(further.size()));
    world.Shoot(sheet, QStringLiteral("columns"));
    Next(sheet);

    ASSERT_TRUE(linked.WaitFor(wizard::LinkedSummaryPage));
    EXPECT_EQ(Find<QPlainTextEdit>(sheet, "summarySourceEdit").toPlainText(), expectedSource)
        << "the password masked";
    EXPECT_EQ(Find<QLineEdit>(sheet, "summaryTableEdit").text(), table);
    world.Shoot(sheet, QStringLiteral("summary"));
    Finish(sheet);
    ASSERT_TRUE(WaitUntil([&] { return !sheet.isVisible(); })) << linked.LastShown().text.toStdString();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(world.CommandFileRequest(), QStringLiteral("UA"));
}

// The messages that the sink took, by their one recipient.
std::map<QString, std::vector<QByteArray>> MessagesByRecipient(const SmtpSink& sink)
{
    std::map<QString, std::vector<QByteArray>> received;
    for (const SinkMessage& message : sink.ParsedMessages())
        for (const QString& recipient : message.recipients)
            received[recipient.toLower()].push_back(message.message);
    return received;
}

// Mails the created list through the real service and waits until the sink has `expected` messages.
void MailCreatedList(WizardWorld& world, const QString& listId, const QByteArray& body, SmtpSink& sink,
                     std::size_t expected)
{
    const auto database = world.OpenDatabase();
    ScheduleDueMailing(*database, world.DataFolder(), listId, QStringLiteral("Club news"),
                       "From: news@example.org\r\nSubject: Club news\r\n"
                       "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n" +
                           body + "\r\n");
    ServiceRun service(world.LocalSettings(), world.DataFolder());
    service.Start();
    EXPECT_TRUE(WaitUntil([&] { return sink.Messages().size() >= expected; })) << service.Output();
}

TEST_P(LinkedListTest, ClickedThroughToFinishThenEveryMemberIsMailedWithTheChosenColumns)
{
    const OutsideTable outside = MakeOutsideTable();
    LinkedSheet linked(world, sink.port());
    QWizard& sheet = linked.sheet();
    world.Shoot(sheet, QStringLiteral("source"));
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled()) << "no source yet";

    AnswerPicker(outside, language());
    linked.ClickKind(2);
    ASSERT_TRUE(linked.WaitFor(wizard::DataSourcePage));
    EXPECT_EQ(Find<QLineEdit>(sheet, "connectStringEdit").text(), outside.connectString);
    EXPECT_TRUE(Find<QLineEdit>(sheet, "connectStringEdit").isReadOnly()) << "until the expert mode is on";
    EXPECT_EQ(linked.data().draft.sourceKind, wizard::SourceKind::OdbcSource);
    Next(sheet);

    // The columns in the available list are sorted: E Mail, First Name, Town.
    ClickToFinish(linked, world, kTable, 0, {1, 2}, db::MaskPassword(outside.connectString));

    const QString listId = linked.data().createdListId;
    storage::CListChain lists;
    ASSERT_TRUE(
        lists.LoadAll(*world.OpenDatabase(), world.LocalSettings(), storage::ListLoadOptions::Service()));
    const storage::CListRecord* list = lists.Find(listId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ext.kind, 1);
    EXPECT_EQ(list->ext.connectString, outside.connectString);
    EXPECT_EQ(list->ext.table, kTable);
    EXPECT_EQ(list->ext.emailColumn, QStringLiteral("E Mail"));
    EXPECT_EQ(list->ext.fieldNames, (QStringList{QStringLiteral("First Name"), QStringLiteral("Town")}));

    MailCreatedList(world, listId, "Hello [First Name] from [Town]!", sink, kMembers.size());
    const auto received = MessagesByRecipient(sink);
    ASSERT_EQ(received.size(), kMembers.size());
    for (const Member& member : kMembers) {
        SCOPED_TRACE(member.address.toStdString());
        ASSERT_EQ(received.count(member.address), 1u);
        ASSERT_EQ(received.at(member.address).size(), 1u);
        EXPECT_TRUE(
            received.at(member.address)
                .front()
                .contains(QStringLiteral("Hello %1 from %2!").arg(member.first, member.town).toUtf8()))
            << received.at(member.address).front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, LinkedListTest,
                         ::testing::Combine(::testing::Values(Language::English, Language::German),
                                            ::testing::Values(Source::Postgres, Source::Sqlite)),
                         [](const auto& info) {
                             return LanguageCode(std::get<0>(info.param)).toStdString() +
                                    (std::get<1>(info.param) == Source::Postgres ? "Postgres" : "Sqlite");
                         });

TEST(LinkedAccessFile, ShippedFileListsItsTableAndIsMailedThroughTheDriver)
{
    TempFolder folder;
    // Copied under a name in mixed case, which the list must keep as it stands.
    const QString path = folder.Path(QStringLiteral("Developers Of FPC.MDB"));
    ASSERT_NO_FATAL_FAILURE(CopyShippedAccessFile(path));

    WizardWorld world;
    SmtpSink sink;
    LinkedSheet linked(world, sink.port());
    QString filter;
    linked.sourcePage().chooseFile = [&](QWidget*, const QString&, const QString& asked) {
        filter = asked;
        return path;
    };
    linked.ClickKind(0);
    EXPECT_EQ(filter, QStringLiteral("MS Access (*.mdb *.accdb)"));
    const QString connect = Find<QLineEdit>(linked.sheet(), "connectStringEdit").text();
    EXPECT_TRUE(connect.endsWith(QStringLiteral("DBQ=") + path)) << connect.toStdString();
    EXPECT_EQ(linked.data().draft.sourcePath, path);
    Next(linked.sheet());

    // Its columns, sorted: id, InstEmail, UserName.
    ClickToFinish(linked, world, QStringLiteral("FPdev"), 2, {2}, path);

    MailCreatedList(world, linked.data().createdListId, "Dear [UserName],", sink, 8);
    const auto received = MessagesByRecipient(sink);
    EXPECT_EQ(received.size(), 8u);
    for (const auto& [recipient, messages] : received) {
        EXPECT_EQ(messages.size(), 1u) << recipient.toStdString();
        // Each greeting holds its row's name: filled in, never the placeholder or an empty name.
        EXPECT_TRUE(messages.front().contains("Dear ") && !messages.front().contains("Dear ,") &&
                    !messages.front().contains("[UserName]"))
            << recipient.toStdString();
    }
}

} // namespace
} // namespace calvetta::testing
