// Whole synchronisation passes over the lists of a database: the banner and its settings lines, the
// phases of each list, the statistics of the day, the member counts, and where a stop ends a pass.
#include "mailbox_fixture.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "service/mailbox/sync_pass.h"
#include "storage/recordsets.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

using testing::DovecotServer;
using testing::RecordingReporter;

using testing::U;

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30, 12));
const QString kRule = QString(79, QLatin1Char('/'));

class SyncPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = testing::MakeTestDatabase(testing::Backend::Embedded);
        ASSERT_TRUE(storage::CreateFixedTables(connection()));
        Profile local(LocalSettings());
        local.Write(U("TAVO"), U("DATADIR"), m_data.Path());
        local.Write(U("TAVO"), U("DBLINK"), m_database.connectString);
    }

    db::Connection& connection() { return *m_database.connection; }
    QString LocalSettings() const { return m_data.Path(U("local9.brenik")); }
    void Shared(const char* section, const char* key, const char* value) const
    {
        Profile(m_data.Path(U("config9.brenik"))).Write(U(section), U(key), U(value));
    }

    // A list whose mailbox is a new, empty POP3 account of the shared Dovecot.
    void AddList(const char* id, const char* name, int active)
    {
        const testing::TestAccount account = DovecotServer::Shared().Trusted().NewAccount();
        storage::ListRow row;
        row.LISTID = U(id);
        row.LISTNAME = U(name);
        row.LISTEMAIL = U(name).toLower() + U("@example.org");
        row.LISTACTIVE = active;
        row.DBTABLE = U("TAVO_") + U(id);
        row.POPSERVER = QLatin1String(testing::kMailHost);
        row.POPPORT = DovecotServer::Shared().pop3Port();
        row.POPUSER = account.user;
        row.POPPASS = account.password;
        row.POPTIMEOUT = 10;
        ASSERT_TRUE(storage::Database::CreateTable(connection(), row.DBTABLE));
        storage::ALISTDB lists(connection());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        static_cast<storage::ListRow&>(lists) = row;
        ASSERT_TRUE(lists.Update());
    }

    bool Pass()
    {
        Clock::Override clock(kNow);
        return Synchronize({LocalSettings(), m_data.Path(), m_reporter, m_reporter, m_classifier, m_kept});
    }

    bool HasStatistics(const char* listId)
    {
        storage::ASTATDB stats(connection());
        stats.m_filter = storage::Filter::Equals(U("STATID"), U("20240305") + U(listId));
        return stats.Open() && !stats.IsEOF();
    }

    int StoredCount(const char* listId)
    {
        return static_cast<int>(db::ToNumber(connection().QueryValue(
            U("SELECT \"DBRECIPIS\" FROM \"TAVO9_LISTS\" WHERE \"LISTID\" = ?"), {U(listId)})));
    }

    std::string Log() const { return testing::Dump(m_reporter.lines); }

    testing::TestDatabase m_database;
    testing::MailboxDataFolder m_data;
    RecordingReporter m_reporter;
    testing::FakeClassifier m_classifier;
    KeptRequests m_kept;
};

TEST_F(SyncPassTest, WithoutListsThePassLogsItsBannerAndEnds)
{
    EXPECT_TRUE(Pass());
    const QStringList expected = {
        U("No list found in: ") + m_data.Path() + U("\n"),
        kRule,
        U("Synchronize Tue, 05 Mar 2024 09:30"),
        kRule,
        U(" "),
        U("<Blacklist Entries: 0>"),
        U("<Archive Subscribe Message Source disabled>"),
        U("<Returned Message Detection: None(Disabled) for Incoming Messages>"),
        U("<Returned Message Detection: Update Member Status>"),
        U(""),
    };
    EXPECT_EQ(m_reporter.lines, expected);
    EXPECT_EQ(m_reporter.lastErrors, (QStringList{U(" "), U(" ")}));
    EXPECT_EQ(m_reporter.jobs, QStringList{U("n/a/n/a")});
}

TEST_F(SyncPassTest, TheBannerShowsTheSettingsInForce)
{
    testing::WriteBytes(m_data.Path(U("blacklist9.txt")), "Spam.example\n// a comment\njunk.example\n");
    Shared("TAVO", "MAXPOP", "5");
    Shared("TAVO", "ARCHIVE", "1");
    Shared("RETURNED", "DETECT", "2");
    Shared("RETURNED", "HARDBOUNCE", "1");
    Shared("RETURNED", "SOFTBOUNCE", "yes");
    Shared("RETURNED", "TRANSIENT", "1");
    Shared("RETURNED", "FILTER", "1");
    Shared("RETURNED", "REMOVE", "1");
    EXPECT_TRUE(Pass());
    const QStringList settings = m_reporter.lines.mid(5, 6);
    const QStringList expected = {
        U("<Blacklist Entries: 2>"),
        U("<Max. Number of Messages (POP3/IMAP): 5>"),
        U("<Archive Subscribe Message Source enabled>"),
        U("<Returned Message Detection: [D]HARDBOUNCE [R]TRANSIENT [D]FILTER for Incoming Messages>"),
        U("<Returned Message Detection: Remove Members>"),
        U(""),
    };
    EXPECT_EQ(settings, expected) << Log();

    Shared("TAVO", "ARCHIVE", "2");
    Shared("RETURNED", "DETECT", "0");
    m_reporter.lines.clear();
    Pass();
    EXPECT_TRUE(m_reporter.Logged(U("<Archive Subscribe Message Source disabled>")));
    EXPECT_TRUE(m_reporter.Logged(U("<Returned Message Detection disabled>"))) << Log();
}

TEST_F(SyncPassTest, ADatabaseThatDoesNotOpenEndsThePassBeforeAnything)
{
    Profile(LocalSettings())
        .Write(U("TAVO"), U("DBLINK"), U("DRIVER={SQLite3};DBQ=") + m_data.Path(U("none.db")));
    EXPECT_FALSE(Pass());
    ASSERT_EQ(m_reporter.lines.size(), 1) << Log();
    EXPECT_TRUE(
        m_reporter.lines[0].startsWith(U("Error: Could not open database connection: DRIVER={SQLite3}")));
    EXPECT_TRUE(m_reporter.jobs.isEmpty());
}

TEST_F(SyncPassTest, EveryListGetsItsStatisticsButOnlyListsWithBusinessAreRead)
{
    AddList("L1", "Jazz", 1);
    AddList("L2", "Quiet", 0);
    EXPECT_TRUE(Pass());
    EXPECT_TRUE(m_reporter.jobs.contains(U("Jazz/Receiving Messages")));
    EXPECT_TRUE(m_reporter.jobs.contains(U("Jazz/Sending Messages")));
    EXPECT_FALSE(m_reporter.jobs.join(U(",")).contains(U("Quiet"))) << testing::Dump(m_reporter.jobs);
    EXPECT_TRUE(m_reporter.Logged(U("\"Jazz\" No Mail"))) << Log();
    EXPECT_TRUE(HasStatistics("L1"));
    EXPECT_TRUE(HasStatistics("L2"));
    EXPECT_EQ(m_reporter.jobs.last(), U("n/a/n/a"));
}

TEST_F(SyncPassTest, AStopAfterAListsReadEndsThePassThere)
{
    AddList("L1", "One", 1);
    AddList("L2", "Two", 1);
    AddList("L3", "Three", 1);
    storage::Database members(connection());
    ASSERT_TRUE(members.SetMemberStatus(U("TAVO_L1"), U("a@example.org"), storage::MemberStatus::Active, 0));
    ASSERT_TRUE(members.SetMemberStatus(U("TAVO_L2"), U("a@example.org"), storage::MemberStatus::Active, 0));
    ASSERT_TRUE(members.SetMemberStatus(U("TAVO_L3"), U("a@example.org"), storage::MemberStatus::Active, 0));
    m_reporter.stopWhen = [this](int) { return m_reporter.jobs.filter(U("Receiving Messages")).size() == 2; };
    EXPECT_FALSE(Pass());

    // The second list was read and nothing came after it.
    ASSERT_GE(m_reporter.jobs.size(), 3) << testing::Dump(m_reporter.jobs);
    EXPECT_TRUE(m_reporter.jobs.last().endsWith(U("/Receiving Messages")));
    EXPECT_EQ(m_reporter.jobs.filter(U("Sending Messages")).size(), 1);
    int withStatistics = 0;
    for (const char* id : {"L1", "L2", "L3"})
        withStatistics += HasStatistics(id) ? 1 : 0;
    EXPECT_EQ(withStatistics, 1);
    EXPECT_FALSE(m_reporter.Logged(U("Synchronize terminated by request...")));
    for (const char* id : {"L1", "L2", "L3"})
        EXPECT_EQ(StoredCount(id), 0) << id; // the counts were not written back
}

TEST_F(SyncPassTest, TheMemberCountsAreWrittenBackAtTheEnd)
{
    AddList("L1", "Jazz", 1);
    storage::Database members(connection());
    ASSERT_TRUE(members.SetMemberStatus(U("TAVO_L1"), U("a@example.org"), storage::MemberStatus::Active, 0));
    ASSERT_TRUE(members.SetMemberStatus(U("TAVO_L1"), U("b@example.org"), storage::MemberStatus::Active, 0));
    EXPECT_TRUE(Pass());
    EXPECT_EQ(StoredCount("L1"), 2);
}

} // namespace
} // namespace calvetta::service
