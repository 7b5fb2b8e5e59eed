// The first run of a mailing copies its recipients into the job database; every run counts the table.
// The stories here are those in which a member would get a mailing meant for others, or get it twice, or
// a mailing would reach fewer members than it should.
#include "mailing_fixture.h"
#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/text_file.h"
#include "service/mailing/job_preparation.h"
#include "service/mailing/recipient_source.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QFile>

namespace calvetta::testing {
namespace {

using service::JobDatabase;
using service::TaskRunState;
using storage::MemberStatus;

const QString kTask = QStringLiteral("5A1B2C3D4E");

class PreparationTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { m_database = MakeTestDatabase(GetParam()); }

    db::Connection& connection() { return *m_database.connection; }

    TaskRunState NewTask(const QString& condition = {}) const
    {
        TaskRunState task;
        task.TASKID = kTask;
        task.SUBJECT = QStringLiteral("Autumn concerts");
        task.filter.condition = condition;
        return task;
    }

    std::unique_ptr<JobDatabase> Prepare(TaskRunState& task, RecordingHost& host)
    {
        service::OutsideDatabase outside(list, host);
        return service::PrepareJob({task, list, connection(), data.Path(), host, host, outside});
    }
    std::unique_ptr<JobDatabase> Prepare(TaskRunState& task) { return Prepare(task, host); }

    static QStringList Recipients(JobDatabase& job)
    {
        QStringList addresses;
        for (const db::Row& row : job.connection().QueryAll(
                 QStringLiteral("SELECT \"EMAIL\" FROM \"AJOB_%1\" ORDER BY \"EMAIL\"").arg(kTask)))
            addresses << db::ToText(row.front());
        return addresses;
    }

    // Whether any job table was left behind, as a later run would find it.
    bool JobTableExists() const
    {
        const QString path = service::JobDatabasePath(data.Path(), kTask);
        return QFile::exists(path) && JobDatabase::Open(path, kTask, false)->HasJobTable();
    }

    TestDatabase m_database;
    DataFolder data;
    storage::CListRecord list = MemberList();
    RecordingHost host;
};

INSTANTIATE_TEST_SUITE_P(Backends, PreparationTest, kAllBackends, BackendName);

TEST_P(PreparationTest, TakesTheActiveMembersLessTheBlacklist)
{
    AddMembers(connection(), {{U("ann@example.org")},
                              {U("bob@example.org"), MemberStatus::Removed},
                              {U("cid@example.org"), MemberStatus::Returned},
                              {U("dee@example.org"), MemberStatus::AwaitingConfirmation},
                              {U("eve@spam.example")},
                              {U("fay@example.org")}});
    data.WriteBlacklist({U("Spam.Example")});
    const QDateTime preparedAt(QDate(2026, 3, 14), QTime(9, 30));
    const Clock::Override clock(preparedAt);

    TaskRunState task = NewTask();
    const auto job = Prepare(task);

    ASSERT_TRUE(job);
    EXPECT_EQ(Recipients(*job), (QStringList{U("ann@example.org"), U("fay@example.org")}));
    EXPECT_EQ(task.RECIPS, 2);
    EXPECT_EQ(task.SENT, 0);
    EXPECT_EQ(task.START_DATE, preparedAt.toSecsSinceEpoch());
    for (const char* line : {"Send Message Sat, 14 Mar 2026 09:30", "<Blacklist Entries: 1>",
                             "Blacklisted: 1", "Recipients: 2", "Sent: 0", "Unsent: 2"})
        EXPECT_TRUE(host.Logged(U(line))) << line;
}

// The condition of the filter file names the list's fields; it narrows the active members and never
// reaches past them. One that is not a single valid expression sends to nobody.
TEST_P(PreparationTest, NarrowsByTheConditionAndRefusesAnyOther)
{
    AddMembers(connection(), {{U("ann@example.org"), MemberStatus::Active, U("Ann"), U("Paris")},
                              {U("bob@example.org"), MemberStatus::Removed, U("Bob"), U("Paris")},
                              {U("cy@example.org"), MemberStatus::Active, U("Cy"), U("Rome")},
                              {U("zed@example.org"), MemberStatus::Removed, U("Zed"), U("Rome")},
                              {U("zoe@example.org"), MemberStatus::Active, U("Zoe"), U("Rome")}});
    struct Case
    {
        const char* condition;
        QStringList recipients; // empty: nobody, and the refusal is logged
    };
    const Case cases[] = {
        {"", {U("ann@example.org"), U("cy@example.org"), U("zoe@example.org")}},
        {"[City] = 'Paris' OR [EMAIL] LIKE 'z%'", {U("ann@example.org"), U("zoe@example.org")}},
        {"[First] = 'Cy'", {U("cy@example.org")}},
        {"1=1; DELETE FROM TAVO_L1", {}},
        {"[City] = 'Paris') OR (1=1", {}},
        {"[City] = 'Paris' -- and the rest", {}},
        {"[city] = 'Paris'", {}}, // the field's name in other letters is no field
        {"[Cty] <> 'Paris'", {}}, // nor is a mistyped one, though a text would differ from 'Paris'
        {"[City] = ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        RecordingHost watcher;
        TaskRunState task = NewTask(U(c.condition));
        const auto job = Prepare(task, watcher);
        if (c.recipients.isEmpty()) {
            EXPECT_FALSE(job);
            EXPECT_FALSE(JobTableExists());
            EXPECT_FALSE(watcher.LinesStartingWith(U("Error: ")).isEmpty()) << Dump(watcher.lines);
        } else {
            ASSERT_TRUE(job) << Dump(watcher.lines);
            EXPECT_EQ(Recipients(*job), c.recipients);
        }
        QFile::remove(service::JobDatabasePath(data.Path(), kTask));
    }
    EXPECT_EQ(db::ToNumber(connection().QueryValue(QStringLiteral("SELECT COUNT(*) FROM \"TAVO_L1\""))), 5);
}

TEST_P(PreparationTest, LinkedListSkipsRemovedMembersAndUnusableAddressesAndMeetsTheBlacklistInLowerCase)
{
    // The outside table is someone else's database of the same kind, with names in their own letters.
    const TestDatabase outsideDatabase = MakeTestDatabase(GetParam());
    {
        db::Connection* outside = outsideDatabase.connection.get();
        outside->Execute(QStringLiteral("CREATE TABLE people (mail TEXT, \"First\" TEXT, \"City\" TEXT)"));
        const QVariant none;
        const std::vector<std::pair<QVariant, const char*>> rows = {
            {U("Ann@Example.org"), "Paris"},
            {U("ann@example.org"), "Paris"},
            {U(" o'brien@example.org "), "Paris"},
            {U("bad address@example.org"), "Paris"},
            {U(""), "Paris"},
            {none, "Paris"},
            {U("x;y@example.org"), "Paris"},
            {U("a,b@example.org"), "Paris"},
            {U("q\"t@example.org"), "Paris"},
            {U("Spam@Blocked.Example"), "Paris"},
            {U("removed@example.org"), "Paris"},
            {U("active@example.org"), "Paris"},
            {U("new@example.org"), "Paris"},
            {U("far@example.org"), "Oslo"},
        };
        for (const auto& [mail, city] : rows)
            outside->Execute(QStringLiteral("INSERT INTO people VALUES (?, 'X', ?)"), {mail, U(city)});
    }
    AddMembers(connection(), {{U("removed@example.org"), MemberStatus::Removed}, {U("active@example.org")}});
    data.WriteBlacklist({U("blocked.example")});
    list.ext.kind = 1;
    list.ext.connectString = outsideDatabase.connectString;
    list.ext.table = QStringLiteral("people");
    list.ext.emailColumn = QStringLiteral("mail");

    TaskRunState task = NewTask(U("[City] <> 'Oslo'"));
    const auto job = Prepare(task);

    ASSERT_TRUE(job) << Dump(host.lines);
    const QStringList recipients = Recipients(*job);
    EXPECT_EQ(recipients.size(), 4) << Dump(recipients);
    EXPECT_EQ(recipients.filter(U("ann@example.org"), Qt::CaseInsensitive).size(), 1);
    for (const char* taken : {"active@example.org", "new@example.org", "o'brien@example.org"})
        EXPECT_TRUE(recipients.contains(U(taken))) << taken;
    EXPECT_TRUE(host.Logged(U("Blacklisted: 1")));

    // A later run that cannot reach the outside database says so and sends nothing.
    list.ext.connectString = QStringLiteral("DRIVER={SQLite3};DSN='';DBQ=") + data.Path(U("gone.db"));
    RecordingHost later;
    EXPECT_FALSE(Prepare(task, later));
    EXPECT_TRUE(
        later.Logged(U("The mailservice cannot access the external database (NO PERMISSION / NOT FOUND).")))
        << Dump(later.lines);
}

// A preparation cut short as the machine goes down leaves no job table, so the next run prepares the whole
// mailing again; a table that a run filled but did not count is complete and is used as it stands. The
// stop control and a cancel end the mailing for good: its copy goes on, so that the task counts every
// recipient the mailing had.
TEST_P(PreparationTest, AnInterruptedCopyNeverYieldsAShorterMailing)
{
    constexpr int kMembers = 2 * service::kRecipientPage + 500;
    std::vector<Member> members;
    for (int i = 0; i < kMembers; ++i)
        members.push_back({QStringLiteral("m%1@example.org").arg(i, 5, 10, QLatin1Char('0'))});
    AddMembers(connection(), members);
    const auto beforeTheThirdPage = [](int call) { return call == 3; };

    RecordingHost interrupted;
    interrupted.stopWhen = beforeTheThirdPage;
    interrupted.goingDown = true;
    TaskRunState task = NewTask();
    EXPECT_FALSE(Prepare(task, interrupted));
    EXPECT_FALSE(JobTableExists());
    EXPECT_EQ(task.RECIPS, 0);

    RecordingHost cancelled;
    cancelled.stopWhen = beforeTheThirdPage;
    cancelled.cancelled = true;
    ASSERT_TRUE(Prepare(task, cancelled));
    EXPECT_TRUE(cancelled.stopped);
    EXPECT_EQ(task.RECIPS, kMembers);

    RecordingHost again;
    task.RECIPS = 0; // the count never reached the task row
    const auto job = Prepare(task, again);
    ASSERT_TRUE(job);
    EXPECT_EQ(task.RECIPS, kMembers);
    EXPECT_TRUE(again.LinesStartingWith(U("Create table")).isEmpty());
}

// A lost connection is no verdict on the mailing: the run ends with the error, the task stays being sent,
// and the next run copies every recipient.
class ServerPreparationTest : public PreparationTest
{};
INSTANTIATE_TEST_SUITE_P(Server, ServerPreparationTest, ::testing::Values(Backend::Postgres), BackendName);

TEST_P(ServerPreparationTest, AConnectionLostDuringTheCopyLeavesTheWholeCopyForTheNextRun)
{
    constexpr int kMembers = 2 * service::kRecipientPage + 10;
    std::vector<Member> members;
    for (int i = 0; i < kMembers; ++i)
        members.push_back({QStringLiteral("m%1@example.org").arg(i, 5, 10, QLatin1Char('0'))});
    AddMembers(connection(), members);

    const QVariant backend = connection().QueryValue(QStringLiteral("SELECT pg_backend_pid()"));
    const auto other = m_database.Reconnect();
    RecordingHost cut;
    cut.stopWhen = [&](int call) {
        if (call == 2) // between the first two pages
            other->QueryValue(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"), {backend});
        return false;
    };
    TaskRunState task = NewTask();
    EXPECT_THROW(Prepare(task, cut), db::DatabaseError);
    EXPECT_FALSE(JobTableExists());
    EXPECT_TRUE(cut.LinesStartingWith(U("Error: Could not query")).isEmpty()) << Dump(cut.lines);

    m_database.connection = m_database.Reconnect();
    const auto job = Prepare(task);
    ASSERT_TRUE(job);
    EXPECT_EQ(task.RECIPS, kMembers);
}

TEST_P(PreparationTest, EveryRunCountsTheTableAfresh)
{
    AddMembers(connection(), {{U("a@example.org")},
                              {U("b@example.org")},
                              {U("c@example.org")},
                              {U("d@example.org")},
                              {U("e@example.org")}});
    TaskRunState task = NewTask();
    {
        const auto job = Prepare(task);
        ASSERT_TRUE(job);
        job->MarkDelivered(U("b@example.org"));
        job->MarkDelivered(U("D@EXAMPLE.ORG"));
    }
    const std::int64_t started = task.START_DATE;
    AddMembers(connection(), {{U("late@example.org")}}); // joined after the first run: not in this mailing

    RecordingHost later;
    task.SENT = 99;
    task.ERRORS = 7;
    ASSERT_TRUE(Prepare(task, later));
    EXPECT_EQ(task.RECIPS, 5);
    EXPECT_EQ(task.SENT, 2);
    EXPECT_EQ(task.ERRORS, 0);
    EXPECT_EQ(task.START_DATE, started);
    for (const char* line : {"Recipients: 5", "Sent: 2", "Unsent: 3"})
        EXPECT_TRUE(later.Logged(U(line))) << line;

    QFile::remove(service::JobDatabasePath(data.Path(), kTask));
    RecordingHost lost;
    EXPECT_FALSE(Prepare(task, lost));
    EXPECT_TRUE(lost.Logged(U("Error: Cannot open job database file")));
}

TEST_P(PreparationTest, AFilterFileThatCannotBeReadSendsToNobody)
{
    AddMembers(connection(), {{U("ann@example.org")}});
    const QString path = data.Path(QStringLiteral("send/%1.fil").arg(kTask));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be: it exists and cannot be read

    TaskRunState task = NewTask();
    task.filter = service::ReadRecipientFilter(path);
    EXPECT_TRUE(task.filter.unreadable);
    EXPECT_FALSE(Prepare(task));
    EXPECT_FALSE(JobTableExists());
    EXPECT_FALSE(host.LinesStartingWith(U("Error: Cannot read the recipient filter")).isEmpty());
}

TEST(RecipientFilterFile, OnlyItsFirstLineCountsTrimmedAndCut)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("task.fil"));
    EXPECT_EQ(service::ReadRecipientFilter(path).condition, QString());
    EXPECT_FALSE(service::ReadRecipientFilter(path).unreadable);

    WriteBytes(path, EncodeTextFile(U("  [City] = 'Köln' \r\n[First] = 'Ann'\r\n")));
    EXPECT_EQ(service::ReadRecipientFilter(path).condition, U("[City] = 'Köln'"));

    WriteBytes(path, EncodeTextFile(QString(10000, QLatin1Char('x'))));
    EXPECT_EQ(service::ReadRecipientFilter(path).condition.size(), 9998);
}

} // namespace
} // namespace calvetta::testing
