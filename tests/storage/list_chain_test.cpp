// Loading the lists as each program does, and the main program's writing back of its settings.
#include "database_fixture.h"
#include "platform/profile.h"
#include "storage/language.h"
#include "storage/list_chain.h"
#include "storage/recordsets.h"
#include "storage/scrambler.h"
#include "support/temp_folder.h"
#include "texts/storage_texts.h"

#include <QDir>

namespace calvetta::storage {
namespace {

class ListChainTest : public testing::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(ALISTDB::CreateTable(connection()));
        // Stored without its trailing slash, as a hand-edited file may hold it.
        SetDataFolder(m_folder.Path(QStringLiteral("data")));
        for (const Text text : {Text::SharedMailboxAddress, Text::SharedMailboxDeactivated,
                                Text::AdminAddressIsListAddress, Text::ListDeactivated})
            m_texts.Set(static_cast<int>(text), QStringLiteral("%1 <%s>").arg(static_cast<int>(text)));
    }

    void SetDataFolder(const QString& folder)
    {
        Profile(LocalSettings()).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), folder);
    }

    QString LocalSettings() const { return m_folder.Path(QStringLiteral("local9.brenik")); }
    QString SharedSettings() const { return m_folder.Path(QStringLiteral("data/config9.brenik")); }

    // A list with its own mailbox, ready for the pass.
    static ListRow List(const char* id, const char* name, const char* address)
    {
        ListRow row;
        row.LISTID = QLatin1String(id);
        row.LISTNAME = QLatin1String(name);
        row.LISTEMAIL = QLatin1String(address);
        row.LISTADMINEMAIL = QStringLiteral("admin@example.org");
        row.LISTACTIVE = 1;
        row.POPSERVER = QStringLiteral("mail.example.org");
        row.POPUSER = QStringLiteral("user-") + row.LISTID;
        return row;
    }

    void Store(const ListRow& row)
    {
        ALISTDB lists(connection());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        static_cast<ListRow&>(lists) = row;
        ASSERT_TRUE(lists.Update());
    }

    ListRow Stored(const QString& id)
    {
        ALISTDB lists(connection());
        lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), id);
        EXPECT_TRUE(lists.OpenTable());
        EXPECT_FALSE(lists.IsEOF()) << id.toStdString();
        return lists;
    }

    bool Load(const ListLoadOptions& options)
    {
        m_log.clear();
        return m_chain.LoadAll(connection(), LocalSettings(), options, &m_texts,
                               [this](const QString& line) { m_log << line; });
    }

    QStringList Identifiers() const
    {
        QStringList ids;
        for (const CListRecord& record : m_chain.records())
            ids << record.main.identifier;
        return ids;
    }

    CListRecord& Record(const char* id)
    {
        CListRecord* record = m_chain.Find(QLatin1String(id));
        if (!record)
            throw std::runtime_error(std::string("no record ") + id);
        return *record;
    }

    testing::TempFolder m_folder;
    LanguageTexts m_texts;
    CListChain m_chain;
    QStringList m_log;
};

TEST_P(ListChainTest, ARowBecomesAListDefinitionWithPlainCredentials)
{
    ListRow row = List("5A", "News", "=news@example.org");
    row.LISTDESC = QStringLiteral("internal");
    row.LISTFNAME = QStringLiteral("The News");
    row.LISTDATE = 1700000000;
    row.LISTDOPT = 1;
    row.WELCOMEENABLE = 2;
    row.DBRECIPIS = 42;
    row.DBTABLE = QStringLiteral("TAVO5A");
    row.SUBJECTADD = QStringLiteral("join");
    row.SMTPSERVER = QStringLiteral("smtp.example.org");
    row.SMTPPORT = 587;
    row.SMTPAUTH = static_cast<int>(SmtpMode::StartTls);
    row.SMTPTIMEOUT = 30;
    row.SMTPCHARSET = QStringLiteral("iso-8859-1");
    row.SMTPUSER = Scramble(QStringLiteral("sender"), ScrambleDirection::Encode, row.LISTID);
    row.SMTPPASS = Scramble(QStringLiteral("s3cret!"), ScrambleDirection::Encode, row.LISTID);
    row.POPUSER = QStringLiteral("plain-user"); // entered by hand, never scrambled
    row.POPPASS = Scramble(QStringLiteral("pop pass"), ScrambleDirection::Encode, row.LISTID);
    row.POPAUTH = 3;
    row.REMOVEMSG = static_cast<int>(OtherMail::Leave);
    row.EXTTYPE = 1;
    row.EXTDBSTR = QStringLiteral("  DRIVER={SQLite3};DBQ=/tmp/x.db ");
    row.EXTNUMOFIELDS = 20;
    for (int number = 1; number <= 15; ++number)
        row.FieldName(number) = QStringLiteral("Field %1").arg(number);
    Store(row);

    ASSERT_TRUE(Load(ListLoadOptions::Service()));
    ASSERT_EQ(m_chain.records().size(), 1u);
    const CListRecord& list = m_chain.records().front();
    EXPECT_EQ(list.main.address, QLatin1String("news@example.org"));
    EXPECT_TRUE(list.pop.alias);
    EXPECT_EQ(list.main.friendlyName, QLatin1String("The News"));
    EXPECT_EQ(list.main.created, 1700000000);
    EXPECT_EQ(list.doubleOptIn, 1);
    EXPECT_EQ(list.welcome, 2);
    EXPECT_EQ(list.recipients, 42);
    EXPECT_EQ(list.memberTable, QLatin1String("TAVO5A"));
    EXPECT_EQ(list.smtp.charset, QLatin1String("utf-8"));
    EXPECT_EQ(list.smtp.port, 587);
    EXPECT_EQ(list.smtp.user, QLatin1String("sender"));
    EXPECT_EQ(list.smtp.password, QLatin1String("s3cret!"));
    EXPECT_EQ(list.pop.user, QLatin1String("plain-user"));
    EXPECT_EQ(list.pop.password, QLatin1String("pop pass"));
    EXPECT_TRUE(list.pop.ssl && list.pop.imap && !list.pop.startTls);
    EXPECT_EQ(list.pop.otherMail, static_cast<int>(OtherMail::Leave));
    EXPECT_EQ(list.ext.connectString, QLatin1String("DRIVER={SQLite3};DBQ=/tmp/x.db"));
    EXPECT_EQ(list.ext.fieldNames.size(), 15);
    EXPECT_EQ(list.ext.fieldNames.back(), QLatin1String("Field 15"));
}

TEST_P(ListChainTest, EachProgramLoadsTheSameRowsItsOwnWay)
{
    ListRow a = List("1", "Alpha", "a@example.org"), b = List("2", "Gamma", "b@example.org"),
            c = List("3", "Beta", "c@example.org");
    a.EXTSERVERMAXCON = 100;
    a.EXTSERVERPAUSE = 4;
    a.EXTSERVERMAXCON2 = 10;
    a.EXTSERVERPAUSE2 = 30;
    for (const ListRow& row : {a, b, c})
        Store(row);

    struct ProgramCase
    {
        const char* program;
        ListLoadOptions options;
        QStringList order;
        const char* charset;
        std::array<int, 4> limits; // messages, hours, pause after, pause seconds
    };
    const ProgramCase cases[] = {
        {"main program",
         ListLoadOptions::MainProgram(),
         testing::Texts({"3", "2", "1"}),
         "utf-8",
         {10, 3, 10, 14}},
        {"service", ListLoadOptions::Service(), testing::Texts({"3", "2", "1"}), "utf-8", {100, 4, 10, 30}},
        // Read in descending name order, so that the chain runs by name.
        {"editor", ListLoadOptions::Editor(), testing::Texts({"1", "3", "2"}), "UTF-8", {100, 4, 10, 30}},
        {"wizard", ListLoadOptions::Wizard(), testing::Texts({"3", "2", "1"}), "UTF-8", {100, 4, 10, 30}},
    };
    for (const ProgramCase& test : cases) {
        SCOPED_TRACE(test.program);
        ASSERT_TRUE(Load(test.options));
        EXPECT_EQ(Identifiers(), test.order);
        const CListRecord& first = Record("1");
        EXPECT_EQ(first.smtp.charset, QLatin1String(test.charset));
        EXPECT_EQ((std::array<int, 4>{first.smtp.limitMessages, first.smtp.limitHours, first.smtp.pauseAfter,
                                      first.smtp.pauseSeconds}),
                  test.limits);
        EXPECT_TRUE(m_log.isEmpty());
    }
}

// Two records with one identifier: the other programs take the first in chain order, the editor the last.
TEST(ListChain, TheEditorTakesTheLastListOfAnIdentifier)
{
    CListChain chain;
    for (const auto& [id, name] :
         {std::pair{"7", "Alpha"}, std::pair{"7", "Beta"}, std::pair{"8", "Gamma"}}) {
        CListRecord record;
        record.main.identifier = QLatin1String(id);
        record.main.name = QLatin1String(name);
        chain.records().push_back(record);
    }
    EXPECT_EQ(chain.Find(QStringLiteral("7"))->main.name, QStringLiteral("Alpha"));
    const CListChain& loaded = chain;
    const struct
    {
        const char* id;
        const char* name; // nullptr: none
    } cases[] = {{"7", "Beta"}, {"8", "Gamma"}, {"9", nullptr}};
    for (const auto& each : cases) {
        const CListRecord* found = loaded.FindLast(QLatin1String(each.id));
        EXPECT_EQ(found ? found->main.name : QString(), QLatin1String(each.name)) << each.id;
    }
}

TEST_P(ListChainTest, AnEmptyOrMissingTableGivesAnEmptyChain)
{
    ASSERT_TRUE(Load(ListLoadOptions::MainProgram()));
    EXPECT_TRUE(m_chain.empty());

    Store(List("1", "One", "one@example.org"));
    ASSERT_TRUE(Load(ListLoadOptions::MainProgram()));
    ASSERT_FALSE(m_chain.empty());
    connection().Execute(
        QStringLiteral("DROP TABLE %1").arg(connection().Quote(QStringLiteral("TAVO9_LISTS"))));
    EXPECT_FALSE(Load(ListLoadOptions::MainProgram()));
    EXPECT_TRUE(m_chain.empty());
    EXPECT_FALSE(m_chain.SaveAll(connection()));
}

TEST_P(ListChainTest, ARowThatCannotBeReadStopsTheLoadAfterTheRowsBeforeIt)
{
    Store(List("1", "One", "one@example.org"));
    connection().Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                             .arg(connection().Quote(QStringLiteral("TAVO9_LISTS")),
                                  connection().Quote(QStringLiteral("LISTID")),
                                  connection().Quote(QStringLiteral("EXTDBSTR"))),
                         {QStringLiteral("2"), QString(300, QLatin1Char('x'))});
    EXPECT_THROW(Load(ListLoadOptions::Service()), db::DatabaseError);
    EXPECT_EQ(Identifiers(), testing::Texts({"1"}));
}

TEST_P(ListChainTest, ConnectStringsNamedIniComeFromTheSharedSettings)
{
    ListRow spaced = List("1", "Spaced", "a@example.org"), lower = List("2", "Lower", "b@example.org"),
            missing = List("3", "Missing", "c@example.org");
    spaced.EXTDBSTR = QStringLiteral(" \tINI  ");
    lower.EXTDBSTR = QStringLiteral("ini");
    missing.EXTDBSTR = QStringLiteral("INI");
    for (const ListRow& row : {spaced, lower, missing})
        Store(row);
    ASSERT_TRUE(QDir().mkpath(m_folder.Path(QStringLiteral("data"))));
    const QString longConnectString =
        QStringLiteral("DSN=members;UID=list;") + QString(400, QLatin1Char('p'));
    Profile(SharedSettings()).Write(QStringLiteral("ELISTS"), QStringLiteral("1"), longConnectString);

    ASSERT_TRUE(Load(ListLoadOptions::Wizard()));
    EXPECT_EQ(Record("1").ext.connectString, longConnectString);
    EXPECT_EQ(Record("2").ext.connectString, QLatin1String("ini"));
    EXPECT_TRUE(Record("3").ext.connectString.isEmpty());

    // Without a data folder there is no shared file: the editor cannot load, the others resolve
    // nothing.
    SetDataFolder({});
    for (const ListLoadOptions& options : {ListLoadOptions::MainProgram(), ListLoadOptions::Service()}) {
        ASSERT_TRUE(Load(options));
        EXPECT_TRUE(Record("1").ext.connectString.isEmpty());
    }
    EXPECT_FALSE(Load(ListLoadOptions::Editor()));
    EXPECT_TRUE(m_chain.empty());
}

TEST_P(ListChainTest, LimitsOutsideTheChoicesAreStoredAsNoLimit)
{
    struct LimitCase
    {
        std::array<int, 4> stored;   // messages, hours, pause after, pause seconds
        std::array<int, 4> indexes;  // as the settings pages show them
        std::array<int, 4> restored; // after SaveAll
    };
    const LimitCase cases[] = {
        {{7, 2, 15, 600}, {0, 2, 11, 23}, {0, 0, 15, 600}}, // 7 messages is no choice
        {{100, 0, 0, 5}, {10, 0, 0, 5}, {0, 0, 0, 0}},      // a pair with a zero is off
        {{10000, 24, 500, 900}, {21, 6, 26, 24}, {10000, 24, 500, 900}},
    };
    int id = 0;
    for (const LimitCase& test : cases) {
        ListRow row = List("L", "Limits", "l@example.org");
        row.LISTID = QString::number(++id);
        row.EXTSERVERMAXCON = test.stored[0];
        row.EXTSERVERPAUSE = test.stored[1];
        row.EXTSERVERMAXCON2 = test.stored[2];
        row.EXTSERVERPAUSE2 = test.stored[3];
        row.POPUSER = QStringLiteral("user-") + row.LISTID;
        Store(row);
    }
    ASSERT_TRUE(Load(ListLoadOptions::MainProgram()));
    ASSERT_TRUE(m_chain.SaveAll(connection()));
    id = 0;
    for (const LimitCase& test : cases) {
        const QString listId = QString::number(++id);
        SCOPED_TRACE(listId.toStdString());
        const ListSmtpSettings& smtp = m_chain.Find(listId)->smtp;
        EXPECT_EQ(
            (std::array<int, 4>{smtp.limitMessages, smtp.limitHours, smtp.pauseAfter, smtp.pauseSeconds}),
            test.indexes);
        const ListRow row = Stored(listId);
        EXPECT_EQ((std::array<int, 4>{row.EXTSERVERMAXCON, row.EXTSERVERPAUSE, row.EXTSERVERMAXCON2,
                                      row.EXTSERVERPAUSE2}),
                  test.restored);
    }
}

TEST_P(ListChainTest, SavingWritesTheEditableSettingsAndLeavesTheRestAlone)
{
    const int popAuths[] = {0, 1, 2, 3, 4, 7};
    for (const int popAuth : popAuths) {
        ListRow row = List("P", "Mailbox", "p@example.org");
        row.LISTID = QStringLiteral("P%1").arg(popAuth);
        row.POPUSER = QStringLiteral("user-") + row.LISTID;
        row.POPAUTH = popAuth;
        Store(row);
    }
    ListRow fields = List("F", "Fields", "f@example.org");
    fields.EXTNUMOFIELDS = 3;
    for (int number = 1; number <= 15; ++number)
        fields.FieldName(number) = QStringLiteral("old %1").arg(number);
    fields.SMTPUSER = QStringLiteral("typed-by-hand");
    fields.EXTDBSTR = QStringLiteral("DSN=kept");
    fields.SRES2 = QStringLiteral("reserved");
    fields.LRES4 = 9;
    Store(fields);
    ListRow popFirst = List("S", "Pop first", "s@example.org");
    popFirst.SMTPAUTH = static_cast<int>(SmtpMode::PopBeforeSmtp);
    popFirst.SMTPUSER = QStringLiteral("ignored");
    popFirst.POPPASS = QStringLiteral("mailbox-pass");
    Store(popFirst);

    ASSERT_TRUE(Load(ListLoadOptions::MainProgram()));
    CListRecord& edited = Record("F");
    edited.ext.fieldNames = testing::Texts({"First", "Last"});
    edited.main.name = QStringLiteral("Renamed");
    EXPECT_EQ(Record("S").smtp.user, QLatin1String("user-S"));
    EXPECT_EQ(Record("S").smtp.password, QLatin1String("mailbox-pass"));
    ASSERT_TRUE(m_chain.SaveAll(connection()));

    for (const int popAuth : popAuths)
        EXPECT_EQ(Stored(QStringLiteral("P%1").arg(popAuth)).POPAUTH, popAuth == 7 ? 0 : popAuth) << popAuth;

    const ListRow saved = Stored(QStringLiteral("F"));
    EXPECT_EQ(saved.LISTNAME, QLatin1String("Renamed"));
    EXPECT_EQ(saved.EXTNUMOFIELDS, 2);
    EXPECT_EQ(saved.F1, QLatin1String("First"));
    EXPECT_EQ(saved.F2, QLatin1String("Last"));
    EXPECT_EQ(saved.F3, QLatin1String("old 3"));
    EXPECT_EQ(saved.F15, QLatin1String("old 15"));
    EXPECT_EQ(edited.ext.fieldCount, 2);
    EXPECT_EQ(saved.SMTPCHARSET, QLatin1String("utf-8"));
    EXPECT_EQ(saved.EXTDBSTR, QLatin1String("DSN=kept"));
    EXPECT_EQ(saved.SRES2, QLatin1String("reserved"));
    EXPECT_EQ(saved.LRES4, 9);
    // A credential typed in plain is stored scrambled from now on.
    EXPECT_TRUE(saved.SMTPUSER.startsWith(QLatin1String("@@")));
    EXPECT_EQ(Scramble(saved.SMTPUSER, ScrambleDirection::Decode, saved.LISTID),
              QLatin1String("typed-by-hand"));

    const ListRow popFirstSaved = Stored(QStringLiteral("S"));
    EXPECT_EQ(Scramble(popFirstSaved.SMTPUSER, ScrambleDirection::Decode, QStringLiteral("S")),
              QLatin1String("user-S"));
    EXPECT_EQ(Scramble(popFirstSaved.SMTPPASS, ScrambleDirection::Decode, QStringLiteral("S")),
              QLatin1String("mailbox-pass"));

    // A list deleted while its settings were open is not brought back.
    connection().Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                             .arg(connection().Quote(QStringLiteral("TAVO9_LISTS")),
                                  connection().Quote(QStringLiteral("LISTID"))),
                         {QStringLiteral("F")});
    ASSERT_TRUE(m_chain.SaveAll(connection()));
    ALISTDB lists(connection());
    lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("F"));
    ASSERT_TRUE(lists.OpenTable());
    EXPECT_TRUE(lists.IsEOF());
}

TEST_P(ListChainTest, ListsSharingAMailboxAreMarkedOrStopped)
{
    ListRow first = List("1", "First", "same@example.org"), second = List("2", "Second", "same@example.org");
    second.POPUSER = first.POPUSER;
    ListRow aliasA = List("3", "Alias A", "a@example.org"), aliasB = List("4", "Alias B", "b@example.org");
    aliasB.POPUSER = aliasA.POPUSER;
    ListRow selfAdmin = List("5", "Self", "self@example.org");
    selfAdmin.LISTADMINEMAIL = selfAdmin.LISTEMAIL;
    // An inactive list takes no part, neither as the one loaded nor as one before it.
    ListRow asleep = List("6", "Asleep", "same@example.org");
    asleep.POPUSER = first.POPUSER;
    asleep.LISTACTIVE = 0;
    for (const ListRow& row : {asleep, first, second, aliasA, aliasB, selfAdmin})
        Store(row);

    // The service takes the rows as they are stored and says nothing.
    ASSERT_TRUE(Load(ListLoadOptions::Service()));
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(Record("1").main.active + Record("2").main.active + Record("5").main.active, 3);
    EXPECT_FALSE(Record("3").pop.alias || Record("4").pop.alias);

    ASSERT_TRUE(Load(ListLoadOptions::MainProgram()));
    EXPECT_EQ(m_log, testing::Texts({"300 <same@example.org>", "301 <First>", "303 <Second>",
                                     "302 <self@example.org>", "303 <Self>"}));
    EXPECT_EQ(Record("1").main.active, 0);
    EXPECT_EQ(Record("2").main.active, 0);
    EXPECT_EQ(Record("5").main.active, 0);
    EXPECT_EQ(Record("6").main.active, 0);
    EXPECT_TRUE(Record("3").pop.alias && Record("4").pop.alias);
    EXPECT_FALSE(Record("1").pop.alias || Record("2").pop.alias);

    ASSERT_TRUE(m_chain.SaveAll(connection()));
    EXPECT_EQ(Stored(QStringLiteral("3")).LISTEMAIL, QLatin1String("=a@example.org"));
    EXPECT_EQ(Stored(QStringLiteral("4")).LISTEMAIL, QLatin1String("=b@example.org"));
    EXPECT_EQ(Stored(QStringLiteral("1")).LISTACTIVE, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ListChainTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::storage
