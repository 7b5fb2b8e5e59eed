// Creating regular and linked lists on each back end: the row and the member table come together or
// not at all, and what the row holds is what the list loader gives back.
#include "platform/profile.h"
#include "storage/command_file.h"
#include "storage/language.h"
#include "storage/list_chain.h"
#include "storage/recordsets.h"
#include "storage/stored_connect_string.h"
#include "support/postgres_server.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "texts/wizard_texts.h"
#include "wizard/list_creation.h"

#include <gtest/gtest.h>
#include <map>

namespace calvetta::wizard {
namespace {

using testing::Backend;

const QString kListId = QStringLiteral("1A2B3C4D1DA0F00");

class ListCreationTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        m_database = testing::MakeTestDatabase(GetParam());
        ASSERT_TRUE(storage::ALISTDB::CreateTable(connection()));
        Profile local(LocalSettings());
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), m_folder.Path());
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), m_database.connectString);
    }

    db::Connection& connection() { return *m_database.connection; }
    QString LocalSettings() const { return m_folder.Path(QStringLiteral("local9.brenik")); }
    QString SharedSettings() const { return m_folder.Path(QStringLiteral("config9.brenik")); }

public:
    static ListDraft Draft()
    {
        ListDraft draft;
        draft.name = QStringLiteral("News Letter");
        draft.address = QStringLiteral("  News@Example.ORG ");
        draft.friendlyName = QStringLiteral("The News");
        draft.subscribeKeyword = QStringLiteral("subscribe");
        draft.removeKeyword = QStringLiteral("remove");
        draft.processIncoming = true;
        draft.customFields = {QStringLiteral("Name")};
        return draft;
    }

    static WizardContext Servers()
    {
        WizardContext servers;
        servers.incoming = {QStringLiteral("imap.example.org"), QStringLiteral("news"),
                            QStringLiteral("in-secret"), MailboxType::ImapTls, 993};
        servers.outgoing = {QStringLiteral("smtp.example.org"),
                            storage::SmtpMode::StartTls,
                            587,
                            true,
                            QStringLiteral("other"),
                            QStringLiteral("out")};
        return servers;
    }

protected:
    static ListDraft LinkedDraft(const QString& connectString)
    {
        ListDraft draft = Draft();
        draft.linked = true;
        draft.connectString = connectString;
        draft.table = QStringLiteral("Member List");
        draft.emailColumn = QStringLiteral("E Mail");
        draft.selectedColumns = {QStringLiteral("First Name"), QStringLiteral("Town")};
        return draft;
    }

    std::vector<storage::ListRow> Rows()
    {
        std::vector<storage::ListRow> rows;
        storage::ALISTDB lists(connection());
        EXPECT_TRUE(lists.OpenTable());
        for (; !lists.IsEOF(); lists.MoveNext())
            rows.push_back(lists);
        return rows;
    }

    storage::CListChain Loaded()
    {
        storage::CListChain chain;
        EXPECT_TRUE(chain.LoadAll(connection(), LocalSettings(), storage::ListLoadOptions::Wizard()));
        return chain;
    }

    testing::TempFolder m_folder;
    testing::TestDatabase m_database;
};

TEST_P(ListCreationTest, RegularListGetsItsRowAndMemberTableAndLoadsBackInPlainText)
{
    const CreationOutcome outcome = CreateList(connection(), Servers(), Draft(), kListId, SharedSettings());
    ASSERT_TRUE(outcome.created()) << (outcome.detail).toStdString();
    EXPECT_EQ(outcome.memberTable, QStringLiteral("TAVO1A2B3C4D1DA0F00"));
    EXPECT_TRUE(connection().TableExists(outcome.memberTable));

    const std::vector<storage::ListRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    const storage::ListRow& row = rows.front();
    EXPECT_EQ(row.LISTEMAIL, QStringLiteral("news@example.org"));
    EXPECT_EQ(row.LISTDOPT, 1);
    EXPECT_EQ(row.EXTTYPE, 0);
    EXPECT_EQ(row.SUBJECTADD, QStringLiteral("subscribe"));
    EXPECT_EQ(row.EXTNUMOFIELDS, 1);
    EXPECT_EQ(row.F1, QStringLiteral("Name"));
    EXPECT_TRUE(row.F2.isEmpty());
    EXPECT_EQ(row.SMTPTIMEOUT, 20);
    // Stored scrambled: never the password itself.
    EXPECT_NE(row.POPPASS, QStringLiteral("in-secret"));
    EXPECT_TRUE(row.SMTPPASS.startsWith(QLatin1String("@@")));

    const storage::CListChain chain = Loaded();
    ASSERT_EQ(chain.records().size(), 1u);
    const storage::CListRecord& list = chain.records().front();
    EXPECT_EQ(list.pop.password, QStringLiteral("in-secret"));
    // The same-credentials box sends with the mailbox's account.
    EXPECT_EQ(list.smtp.user, QStringLiteral("news"));
    EXPECT_EQ(list.smtp.password, QStringLiteral("in-secret"));
    EXPECT_TRUE(list.pop.imap);
    EXPECT_TRUE(list.pop.ssl);
}

// The handling page switches processing on; a user who then goes back and empties the server makes a
// list with no mailbox, whose row must not ask the service to process one.
TEST(ListRow, ProcessesIncomingMailOnlyWithAMailbox)
{
    WizardContext servers;
    ListDraft draft;
    draft.processIncoming = true;
    servers.incoming.server = QStringLiteral("imap.example.org");
    EXPECT_EQ(BuildListRow(servers, draft, QStringLiteral("1A"), 0).LISTACTIVE, 1);
    servers.incoming.server = QStringLiteral(" ");
    EXPECT_EQ(BuildListRow(servers, draft, QStringLiteral("1A"), 0).LISTACTIVE, 0);
}

TEST_P(ListCreationTest, MemberTableThatCannotBeMadeLeavesNoRow)
{
    // A table of that name is there already, so creating the member table fails.
    connection().Execute(QStringLiteral("CREATE TABLE %1 (X INTEGER)")
                             .arg(connection().Quote(QStringLiteral("TAVO") + kListId)));

    const CreationOutcome outcome = CreateList(connection(), Servers(), Draft(), kListId, SharedSettings());
    EXPECT_EQ(outcome.refusal, Refusal::MemberTableRefused);
    EXPECT_TRUE(Rows().empty());

    storage::LanguageTexts texts;
    texts.Set(static_cast<int>(Text::MemberTableRefused), QStringLiteral("no table %s"));
    const RefusalMessage message = DescribeRefusal(outcome, texts);
    // The database's own words follow, so the user learns why.
    EXPECT_TRUE(message.text.startsWith(QLatin1String("no table TAVO1A2B3C4D1DA0F00\n\n")))
        << message.text.toStdString();
    EXPECT_FALSE(outcome.reason.isEmpty());
}

TEST_P(ListCreationTest, RefusedRowLeavesNoMemberTable)
{
    ASSERT_TRUE(CreateList(connection(), Servers(), Draft(), kListId, SharedSettings()).created());
    connection().Execute(
        QStringLiteral("DROP TABLE %1").arg(connection().Quote(QStringLiteral("TAVO") + kListId)));

    // The identifier is taken: the database refuses the second row.
    const CreationOutcome outcome = CreateList(connection(), Servers(), Draft(), kListId, SharedSettings());
    EXPECT_EQ(outcome.refusal, Refusal::RowRefused);
    EXPECT_FALSE(outcome.detail.isEmpty());
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_FALSE(connection().TableExists(QStringLiteral("TAVO") + kListId));
}

TEST_P(ListCreationTest, LinkedListKeepsALongConnectStringInTheSharedSettings)
{
    struct Case
    {
        int length; // as typed; stored, the password's mark makes it two longer
        bool inSettings;
    };
    int number = 0;
    std::map<QString, QString> typed;
    for (const Case& c : {Case{248, false}, Case{249, true}}) {
        const QString listId = kListId + QString::number(++number);
        const QString connect = QStringLiteral("DSN=x;PWD=") + QString(c.length - 10, QLatin1Char('p'));
        typed[listId] = connect;
        const CreationOutcome outcome = CreateList(
            connection(), Servers(), LinkedDraft(QStringLiteral("  ") + connect + QStringLiteral(" ")),
            listId, SharedSettings());
        ASSERT_TRUE(outcome.created()) << (outcome.detail).toStdString();
        EXPECT_TRUE(connection().TableExists(outcome.memberTable)) << c.length;
        const QString kept =
            Profile(SharedSettings()).ReadString(QStringLiteral("ELISTS"), listId, {}, 10000);
        EXPECT_EQ(kept.isEmpty(), !c.inSettings) << c.length;
        EXPECT_FALSE(kept.contains(QLatin1String("ppp"))) << "the password is stored scrambled";
    }

    const std::vector<storage::ListRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    for (const storage::ListRow& row : rows) {
        EXPECT_EQ(row.EXTTYPE, 1);
        EXPECT_EQ(row.LISTDOPT, 0);
        EXPECT_TRUE(row.SUBJECTADD.isEmpty());
        EXPECT_EQ(row.EXTDBTABLE, QStringLiteral("Member List"));
        EXPECT_EQ(row.EXTEMAILFIELD, QStringLiteral("E Mail"));
        EXPECT_EQ(row.EXTNUMOFIELDS, 2);
        EXPECT_EQ(row.F2, QStringLiteral("Town"));
        EXPECT_LE(row.EXTDBSTR.size(), kLongestStoredConnectString);
        EXPECT_FALSE(row.EXTDBSTR.contains(QLatin1String("ppp")));
    }
    // The loader finds the long one where the row points, and both as they were typed.
    const storage::CListChain chain = Loaded();
    ASSERT_EQ(chain.records().size(), 2u);
    for (const storage::CListRecord& list : chain.records())
        EXPECT_EQ(list.ext.connectString, typed[list.main.identifier]);
}

TEST_P(ListCreationTest, FinishAsksForARefreshOnlyWhenTheListWasCreated)
{
    const QString commandFile = m_folder.Path(QLatin1String(storage::kCommandFileName));
    const CreationOutcome outcome = FinishList(LocalSettings(), Servers(), Draft());
    ASSERT_TRUE(outcome.created()) << (outcome.detail).toStdString();
    EXPECT_EQ(storage::CommandFile(m_folder.Path()).TakeGuiCommand(), storage::GuiCommand::RefreshAll);

    Profile(LocalSettings())
        .Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"),
               QStringLiteral("DRIVER={SQLite3};DSN='';DBQ=/nowhere/tavo.accdb;PWD=hush"));
    const CreationOutcome refused = FinishList(LocalSettings(), Servers(), Draft());
    EXPECT_EQ(refused.refusal, Refusal::DatabaseNotOpened);
    EXPECT_FALSE(refused.detail.contains(QLatin1String("hush")));
    const RefusalMessage message = DescribeRefusal(refused, storage::LanguageTexts());
    EXPECT_EQ(message.caption, QStringLiteral("Error"));
    EXPECT_FALSE(refused.reason.isEmpty()) << "the driver's words are told";
    EXPECT_FALSE(message.text.contains(QLatin1String("hush"))) << message.text.toStdString();
    EXPECT_TRUE(storage::CommandFile(m_folder.Path()).TakeGuiCommand().isEmpty());
    EXPECT_EQ(Rows().size(), 1u);
}

// The server checks the password: the list is made only when the scrambled one reached the driver plain.
TEST(ListCreationOnServer, OpensTheDatabaseFromAScrambledLink)
{
    testing::TempFolder folder;
    const testing::TestDatabase database = testing::MakeTestDatabase(Backend::Postgres);
    ASSERT_TRUE(storage::ALISTDB::CreateTable(*database.connection));
    const QString local = folder.Path(QStringLiteral("local9.brenik"));
    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), folder.Path());
    ASSERT_TRUE(storage::WriteDatabaseLink(local, database.connectString));
    const QString password = testing::PostgresServer::Instance().password();
    const QString written = Profile(local).ReadString(QStringLiteral("TAVO"), QStringLiteral("DBLINK"));
    ASSERT_TRUE(database.connectString.contains(password));
    EXPECT_FALSE(written.contains(password)) << written.toStdString();

    const CreationOutcome outcome = FinishList(local, ListCreationTest::Servers(), ListCreationTest::Draft());
    ASSERT_TRUE(outcome.created()) << (outcome.detail + outcome.reason).toStdString();
    storage::CListChain chain;
    ASSERT_TRUE(chain.LoadAll(*database.connection, local, storage::ListLoadOptions::Wizard()));
    EXPECT_EQ(chain.records().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ListCreationTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::wizard
