// The send loop over a real job database, with a sender and recipient values of the test's making: the
// retry passes, the list's sending limit and break, the renewed connections, the stop before the next
// recipient, and the job row committed before the next message leaves.
#include "mailing_fixture.h"
#include "platform/database/connect_string.h"
#include "service/mailing/send_loop.h"
#include "storage/records.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace calvetta::testing {
namespace {

using namespace std::chrono_literals;
using service::JobDatabase;
using service::SendSettings;
using service::TaskRunState;

const QString kTask = QStringLiteral("7F00AA");
constexpr std::int64_t kPickedUp = 1'800'000'000;

QStringList Addresses(int count)
{
    QStringList addresses;
    for (int i = 1; i <= count; ++i)
        addresses << QStringLiteral("m%1@example.org").arg(i, 2, 10, QLatin1Char('0'));
    return addresses;
}

class FakeData final : public service::RecipientData
{
public:
    std::set<QString> missing; // no longer members
    int deliveriesCounted = 0;

    std::optional<QStringList> Fields(const QString& address) override
    {
        if (missing.count(address))
            return std::nullopt;
        return QStringList{address.section(QLatin1Char('@'), 0, 0)};
    }
    void CountDelivery(const QString&) override { ++deliveriesCounted; }
};

class FakeSender final : public service::MessageSender
{
public:
    // Whether the server takes the message on this attempt (from 1) for the address.
    std::function<bool(const QString& address, int attempt)> accepts = [](const QString&, int) {
        return true;
    };
    // Run before each message leaves.
    std::function<void()> beforeSend = [] {};

    // Whether the server takes a while over each message, time that the loop may use.
    bool serverWaits = false;

    bool Send(const QString& address, const QStringList&, const std::function<void()>& meanwhile) override
    {
        beforeSend();
        sent << address;
        if (serverWaits)
            meanwhile();
        lastAccepted = accepts(address, ++attempts[address]);
        return lastAccepted;
    }
    void Prepare(const QString& address, const QStringList&) override { prepared << address; }
    void CloseConnection() override { closedAfter.push_back(static_cast<int>(sent.size())); }

    QStringList sent;
    QStringList prepared; // the messages made ahead
    std::map<QString, int> attempts;
    std::vector<int> closedAfter; // the number of messages sent when the connection was closed
    bool lastAccepted = false;
};

class SendLoopTest : public ::testing::Test
{
protected:
    // A new mailing for the next case of a table.
    void Reset()
    {
        job.reset();
        QFile::remove(JobPath());
        list = MemberList();
        task = {};
        data = FakeData{};
        sender = FakeSender{};
        host = RecordingHost{};
        settings = {};
        saves = 0;
        sleeps.clear();
    }

    void MakeJob(const QStringList& addresses)
    {
        job = JobDatabase::Open(JobPath(), kTask, true);
        job->CreateAndFill([&](JobDatabase::Filler& filler) {
            for (const QString& address : addresses)
                filler.Add(address);
            return true;
        });
        task.TASKID = kTask;
        task.STATUS = static_cast<int>(storage::TaskStatus::Sending);
        task.SEND_DATE = kPickedUp;
        StartRun();
    }

    // What the preparation of every run does to the counters.
    void StartRun()
    {
        task.RECIPS = job->CountRecipients();
        task.SENT = job->CountDelivered();
        task.ERRORS = 0;
    }

    bool Run()
    {
        return service::SendLoop({task, list, *job, data, sender, host, host, settings, [this] { ++saves; },
                                  [this](std::chrono::milliseconds wait) { sleeps.push_back(wait); }});
    }

    QString JobPath() const { return service::JobDatabasePath(folder.Path(), kTask); }

    // The job row as another program would read it now.
    std::pair<int, int> StoredRow(const QString& address) const
    {
        const auto reader = db::Connection::Open(db::EmbeddedConnectString(JobPath()));
        const auto rows = reader->QueryAll(
            QStringLiteral("SELECT \"STATUS\", \"RETRY\" FROM \"AJOB_%1\" WHERE \"EMAIL\" = ?").arg(kTask),
            {address});
        return rows.empty() ? std::pair{-1, -1}
                            : std::pair{int(db::ToNumber(rows[0][0])), int(db::ToNumber(rows[0][1]))};
    }

    DataFolder folder;
    storage::CListRecord list = MemberList();
    std::unique_ptr<JobDatabase> job;
    TaskRunState task;
    FakeData data;
    FakeSender sender;
    RecordingHost host;
    SendSettings settings;
    int saves = 0;
    std::vector<std::chrono::milliseconds> sleeps;
};

TEST_F(SendLoopTest, RetryPassesTryTheFailedAddressesAgain)
{
    struct Case
    {
        const char* story;
        int retry;
        std::function<bool(const QString&, int)> accepts;
        std::set<QString> missing;
        int attempts;  // of all recipients together, SENT at the end
        int errors;    // ERRORS at the end
        int delivered; // rows with STATUS 1
        int passes;    // that sent something
        QStringList retries;
    };
    const auto everyTime = [](const QString&, int) { return true; };
    const auto refused = [](const char* address) {
        return [address](const QString& a, int) { return a != U(address); };
    };
    const auto refusedOnce = [](const QString& a, int attempt) {
        return attempt > 1 || (a != U("m01@example.org") && a != U("m02@example.org"));
    };
    const Case cases[] = {
        {"RETRY 0: one pass", 0, everyTime, {}, 10, 0, 10, 1, {}},
        {"all delivered: the first retry pass finds nobody",
         3,
         everyTime,
         {},
         10,
         0,
         10,
         1,
         {U("<Retry #1>")}},
        {"one address always refused",
         3,
         refused("m04@example.org"),
         {},
         13,
         4,
         9,
         4,
         {U("<Retry #1>"), U("<Retry #2>"), U("<Retry #3>")}},
        {"two refused once", 3, refusedOnce, {}, 12, 2, 10, 2, {U("<Retry #1>"), U("<Retry #2>")}},
        {"a member gone since the preparation is not retried",
         3,
         everyTime,
         {U("m05@example.org")},
         10,
         1,
         9,
         1,
         {U("<Retry #1>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Reset();
        MakeJob(Addresses(10));
        settings.retry = c.retry;
        sender.accepts = c.accepts;
        data.missing = c.missing;
        // No message leaves before the row of the one before it is committed.
        sender.beforeSend = [&] {
            if (!sender.sent.isEmpty()) {
                EXPECT_EQ(StoredRow(sender.sent.back()).first, sender.lastAccepted ? 1 : 0);
            }
        };

        EXPECT_TRUE(Run());
        EXPECT_EQ(sender.sent.size() + qsizetype(c.missing.size()), c.attempts);
        EXPECT_EQ(task.SENT, c.attempts);
        EXPECT_EQ(task.ERRORS, c.errors);
        EXPECT_EQ(host.LinesStartingWith(U("<Retry #")), c.retries);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(sender.closedAfter.size(), std::size_t(c.errors)); // a failure closes the connection
        EXPECT_EQ(job->CountDelivered(), c.delivered);
        EXPECT_EQ(data.deliveriesCounted, c.delivered);
        for (const QString& gone : c.missing) {
            EXPECT_TRUE(host.Logged(U("Error: Cannot get data for: ") + gone));
            EXPECT_EQ(StoredRow(gone), (std::pair{0, 0}));
        }
        // The progress follows every recipient and the end of every pass.
        EXPECT_EQ(host.progress.size(), std::size_t(c.attempts + c.passes));
        ASSERT_FALSE(host.progress.empty());
        EXPECT_EQ(host.progress.back(), (MailingProgress{10, c.attempts, c.errors, c.passes - 1}));
    }
}

TEST_F(SendLoopTest, TheSendingLimitPausesTheMailingUntilItsPeriodHasPassed)
{
    MakeJob(Addresses(5));
    list.smtp.limitMessages = 2;
    list.smtp.limitHours = 1;
    const int paused = static_cast<int>(storage::TaskStatus::Paused);

    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const std::int64_t pickedUp = kPickedUp + run * 10'000;
        task.SEND_DATE = pickedUp;
        task.STATUS = static_cast<int>(storage::TaskStatus::Sending);
        StartRun();
        const qsizetype before = sender.sent.size();
        saves = 0;
        EXPECT_TRUE(Run());
        EXPECT_EQ(saves, 1);
        if (run < 3) {
            EXPECT_EQ(sender.sent.size() - before, 2);
            EXPECT_EQ(task.STATUS, paused);
            EXPECT_EQ(task.SEND_DATE, pickedUp + 3660);
            EXPECT_EQ(sender.closedAfter.back(), sender.sent.size());
        } else {
            EXPECT_EQ(sender.sent.size() - before, 1);
            EXPECT_NE(task.STATUS, paused);
            EXPECT_EQ(task.SEND_DATE, pickedUp);
        }
    }
    EXPECT_EQ(job->CountDelivered(), 5);
}

TEST_F(SendLoopTest, BreaksAndRenewedConnectionsCountTheMessagesOfTheWholeMailing)
{
    struct Case
    {
        const char* story;
        int pauseAfter, pauseSeconds, perConnection;
        std::vector<int> closedAfter;
        std::size_t sleeps;
    };
    const Case cases[] = {
        {"a long break lets the connection go", 2, 10, 0, {2, 4}, 2 * 20},
        {"a short break keeps it", 2, 3, 0, {}, 2 * 6},
        {"EXTMAXCON 2: a new connection every two, not after the last", 0, 0, 2, {2, 4}, 0},
        {"EXTMAXCON 0 never renews it", 0, 0, 0, {}, 0},
        {"nor does EXTMAXCON -1", 0, 0, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Reset();
        MakeJob(Addresses(5));
        list.smtp.pauseAfter = c.pauseAfter;
        list.smtp.pauseSeconds = c.pauseSeconds;
        settings.messagesPerConnection = c.perConnection;
        settings.retry = 0;

        EXPECT_TRUE(Run());
        EXPECT_EQ(sender.sent.size(), 5);
        EXPECT_EQ(sender.closedAfter, c.closedAfter);
        EXPECT_EQ(sleeps.size(), c.sleeps);
        for (const auto wait : sleeps)
            EXPECT_EQ(wait, service::kBreakStep);
    }
}

// While the server takes a message in, the loop writes the last recipient's count and progress and has
// the next two messages made. The job row never waits for that, the progress comes out as it would
// without it, and no message is made ahead across a break, where its date would grow stale.
TEST_F(SendLoopTest, WhileTheServerWorksTheNextMessagesAreMadeButNeverAcrossABreak)
{
    const auto run = [&](bool serverWaits) {
        Reset();
        MakeJob(Addresses(7));
        list.smtp.pauseAfter = 3;
        list.smtp.pauseSeconds = 1;
        settings.retry = 0;
        sender.serverWaits = serverWaits;
        sender.beforeSend = [&] { EXPECT_EQ(job->CountDelivered(), sender.sent.size()); };
        EXPECT_TRUE(Run());
        return host.progress;
    };
    const std::vector<MailingProgress> withoutWaits = run(false);
    EXPECT_EQ(run(true), withoutWaits);
    EXPECT_EQ(sender.sent, Addresses(7));
    EXPECT_EQ(data.deliveriesCounted, 7);
    // Breaks come after the third and the sixth message.
    EXPECT_EQ(sender.prepared, (QStringList{U("m02@example.org"), U("m03@example.org"), U("m05@example.org"),
                                            U("m06@example.org")}));
}

TEST_F(SendLoopTest, AResumedMailingCountsItsBreaksFromTheMessagesAlreadySent)
{
    MakeJob(Addresses(5));
    job->MarkDelivered(U("m01@example.org"));
    StartRun(); // SENT starts at 1
    settings.messagesPerConnection = 2;
    settings.retry = 0;

    EXPECT_TRUE(Run());
    EXPECT_EQ(sender.sent.size(), 4);
    EXPECT_EQ(sender.closedAfter, (std::vector<int>{1, 3})); // at SENT 2 and 4
}

TEST_F(SendLoopTest, AStopLeavesBeforeTheNextRecipientAndCutsABreakShort)
{
    MakeJob(Addresses(5));
    list.smtp.pauseAfter = 2;
    list.smtp.pauseSeconds = 10;
    // Checks 1 and 2 come before the first two recipients, 3 and 4 during the break after them.
    host.stopWhen = [](int call) { return call == 4; };

    EXPECT_TRUE(Run());
    EXPECT_EQ(sender.sent, (QStringList{U("m01@example.org"), U("m02@example.org")}));
    EXPECT_EQ(sleeps.size(), 1);
    EXPECT_EQ(saves, 0); // the run writes the task row when the loop returns
    EXPECT_EQ(job->CountDelivered(), 2);
    EXPECT_EQ(host.progress.size(), 2);
}

// A job row that cannot be written ends the run with the error: sending on, no later delivery would be
// recorded and the next run would send them all again.
TEST_F(SendLoopTest, AJobRowThatCannotBeWrittenEndsTheRun)
{
    MakeJob(Addresses(5));
    const auto other = db::Connection::Open(db::EmbeddedConnectString(JobPath()));
    sender.beforeSend = [&, sends = 0]() mutable {
        if (++sends == 3)
            other->Execute(QStringLiteral("DROP TABLE \"AJOB_%1\"").arg(kTask));
    };
    EXPECT_THROW(Run(), db::DatabaseError);
    EXPECT_EQ(sender.sent.size(), 3) << "no message after the one that could not be recorded";
    EXPECT_FALSE(host.LinesStartingWith(U("DB: Update Error: ")).isEmpty());
}

TEST_F(SendLoopTest, DoesNotStartWithoutAnUndeliveredRow)
{
    MakeJob(Addresses(2));
    job->MarkDelivered(U("m01@example.org"));
    job->MarkDelivered(U("m02@example.org"));
    StartRun();

    EXPECT_FALSE(Run());
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_TRUE(host.Logged(U("<Setup #perCon: 20>")));
}

} // namespace
} // namespace calvetta::testing
