// The worker's tick on a clock that the test moves: when a synchronisation pass runs, when the service looks
// for a due mailing, what the command file shows meanwhile, and how the main program's commands reach the
// stop checks of the running work.
#include "platform/clock.h"
#include "platform/database/connection.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "service/host/command_channel.h"
#include "service/host/due_tasks.h"
#include "service/host/service_events.h"
#include "service/host/service_jobs.h"
#include "service/host/service_log.h"
#include "service/host/worker.h"
#include "storage/command_file.h"
#include "storage/recordsets.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <QDir>

namespace calvetta::service {
namespace {

using storage::ServiceCommand::Cancel;
using testing::TempFolder;

// Jobs that record their calls and do what the test gives them to do.
struct FakeJobs : ServiceJobs
{
    void Synchronize() override
    {
        ++passes;
        if (duringPass)
            duringPass();
    }

    QString TakeDueTask() override
    {
        ++dueChecks;
        if (takeDueTask)
            return takeDueTask();
        return dueTasks.isEmpty() ? QString() : dueTasks.takeFirst();
    }

    void RunTask(const QString& taskId) override
    {
        runs << taskId;
        if (duringMailing)
            duringMailing(taskId);
    }

    int passes = 0;
    int dueChecks = 0;
    QStringList dueTasks; // handed out by the due checks, one each
    QStringList runs;
    std::function<void()> duringPass;
    std::function<QString()> takeDueTask;
    std::function<void(const QString&)> duringMailing;
};

class TickTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_folder.Path(QStringLiteral("logs")))); }

    std::unique_ptr<Worker> StartWorker(int interval)
    {
        return std::make_unique<Worker>(m_jobs, m_channel, m_file, m_log, m_stop, interval);
    }

    void Advance(int seconds) { m_now = m_now.addSecs(seconds); }

    // Ticks once a second until `seconds` have passed since the worker was made.
    void TickUntil(Worker& worker, int seconds)
    {
        while (m_started.secsTo(m_now) < seconds) {
            Advance(1);
            worker.Tick();
        }
    }

    // The main program leaves a command.
    void Issue(const QString& command)
    {
        ASSERT_TRUE(m_file.WriteServiceCommand(command)) << command.toStdString();
    }

    QString Raw(const char* key) const
    {
        return Profile(m_file.path(), Profile::Rewrite::InPlace)
            .ReadString(QStringLiteral("SCT"), QLatin1String(key), QStringLiteral("(none)"));
    }

    QStringList LogLines() const { return ReadTextLines(m_log.LogPath(m_now)).value_or(QStringList()); }

    TempFolder m_folder;
    storage::CommandFile m_file{m_folder.Path()};
    ServiceLog m_log{m_folder.Path()};
    StopEvent m_stop;
    CommandChannel m_channel{m_file, m_stop};
    FakeJobs m_jobs;
    const QDateTime m_started{QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime};
    QDateTime m_now = m_started;
    Clock::Override m_clock{[this] { return m_now; }};
};

TEST_F(TickTest, TheTimedPassComesAnIntervalAfterTheEndOfTheLastOne)
{
    constexpr int kPassSeconds = 100;
    m_jobs.duringPass = [&] { Advance(kPassSeconds); };
    const auto worker = StartWorker(5);

    TickUntil(*worker, 299);
    EXPECT_EQ(m_jobs.passes, 0);
    TickUntil(*worker, 300);
    EXPECT_EQ(m_jobs.passes, 1);

    // The pass ended at 400 seconds: the next one is due five minutes after that, not after its start.
    TickUntil(*worker, 400 + 299);
    EXPECT_EQ(m_jobs.passes, 1);
    TickUntil(*worker, 400 + 300);
    EXPECT_EQ(m_jobs.passes, 2);
}

TEST_F(TickTest, AnIntervalUnderFiveMinutesTurnsTheTimerOffButNotTheRequests)
{
    for (const int interval : {0, 4}) {
        FakeJobs jobs;
        Worker worker(jobs, m_channel, m_file, m_log, m_stop, interval);
        Advance(24 * 3600);
        worker.Tick();
        EXPECT_EQ(jobs.passes, 0) << interval;

        Issue(storage::ServiceCommand::Synchronize);
        Advance(1);
        worker.Tick();
        EXPECT_EQ(jobs.passes, 1) << interval;
    }
}

TEST_F(TickTest, OnlyAnExactSarStartsAPassAndEveryCommandIsTakenOnce)
{
    const auto worker = StartWorker(60);
    Issue(QStringLiteral("sar"));
    Advance(1);
    worker->Tick();
    EXPECT_EQ(m_jobs.passes, 0);
    EXPECT_EQ(Raw("SCCommand"), QStringLiteral("0"));

    Issue(storage::ServiceCommand::Synchronize);
    Advance(1);
    worker->Tick();
    Advance(1);
    worker->Tick();
    EXPECT_EQ(m_jobs.passes, 1);
}

TEST_F(TickTest, APassShowsItselfInTheCommandFileAndAsksForARefreshAtItsEnd)
{
    ASSERT_TRUE(m_file.Recreate());
    const auto worker = StartWorker(60);
    QStringList during;
    m_jobs.duringPass = [&] {
        during << Raw("SVCStatus") << Raw("SCTStatus") << Raw("SVCListLock") << Raw("SCTSent");
    };
    Issue(storage::ServiceCommand::Synchronize);
    Advance(1);
    worker->Tick();

    EXPECT_EQ(during, QStringList({QStringLiteral("SAR"), QStringLiteral("SAR"), QStringLiteral("1"),
                                   QStringLiteral("0")}));
    EXPECT_EQ(Raw("SVCStatus"), QStringLiteral("0"));
    EXPECT_EQ(Raw("SCTStatus"), QStringLiteral("0"));
    EXPECT_EQ(Raw("SVCListLock"), QStringLiteral("0"));
    EXPECT_EQ(m_file.TakeGuiCommand(), QStringLiteral("UA"));
}

TEST_F(TickTest, TheDueCheckRunsWhenTheSecondsSinceThePassAreAMultipleOfEight)
{
    const auto worker = StartWorker(60);
    std::vector<qint64> checkedAt;
    m_jobs.takeDueTask = [&] {
        checkedAt.push_back(m_started.secsTo(m_now));
        return QString();
    };
    TickUntil(*worker, 24);
    EXPECT_EQ(checkedAt, (std::vector<qint64>{8, 16, 24}));

    // A tick that runs a pass looks for no mailing, even on a multiple of eight.
    Advance(7);
    Issue(storage::ServiceCommand::Synchronize);
    Advance(1);
    worker->Tick();
    EXPECT_EQ(m_jobs.passes, 1);
    EXPECT_EQ(checkedAt.size(), 3u);

    // The seconds now count from the end of that pass; a tick that misses a multiple misses the check.
    Advance(7);
    worker->Tick();
    Advance(2);
    worker->Tick();
    EXPECT_EQ(checkedAt.size(), 3u);
    Advance(7);
    worker->Tick();
    EXPECT_EQ(checkedAt.size(), 4u);
}

TEST_F(TickTest, AMailingShowsItsTaskAndAsksForARefreshOfTheReportsAtItsEnd)
{
    ASSERT_TRUE(m_file.Recreate());
    const auto worker = StartWorker(60);
    m_jobs.dueTasks = {QStringLiteral("1DA6F09A3B09B2")};
    QString during;
    m_jobs.duringMailing = [&](const QString&) {
        during = Raw("SVCStatus") + QLatin1Char(' ') + Raw("SCTStatus");
    };
    TickUntil(*worker, 8);

    EXPECT_EQ(m_jobs.runs, QStringList({QStringLiteral("1DA6F09A3B09B2")}));
    EXPECT_EQ(during, QStringLiteral("SEND_1DA6F09A3B09B2 SEND_1DA6F09A3B09B2"));
    EXPECT_EQ(Raw("SVCStatus"), QStringLiteral("0"));
    EXPECT_EQ(m_file.TakeGuiCommand(), QStringLiteral("UTR"));
}

TEST_F(TickTest, OnlyACancelOfTheRunningMailingStopsItAndOtherCommandsAreDropped)
{
    const auto worker = StartWorker(60);
    // A cancel between mailings matches nothing and is gone before the mailing it names starts.
    Issue(Cancel(QStringLiteral("T1")));
    m_jobs.dueTasks = {QStringLiteral("T1"), QStringLiteral("T2")};

    QList<int> stoppedAt;
    m_jobs.duringMailing = [&](const QString& taskId) {
        constexpr int kRecipients = 5;
        for (int recipient = 1; recipient <= kRecipients; ++recipient) {
            if (taskId == QLatin1String("T1") && recipient == 2)
                Issue(Cancel(QStringLiteral("T2")));
            if (taskId == QLatin1String("T1") && recipient == 3)
                Issue(storage::ServiceCommand::Synchronize);
            if (taskId == QLatin1String("T1") && recipient == 4)
                Issue(Cancel(QStringLiteral("T1")));
            if (m_channel.StopRequested()) {
                stoppedAt << recipient;
                return;
            }
        }
        stoppedAt << 0;
    };
    TickUntil(*worker, 8);
    ASSERT_EQ(m_jobs.runs, QStringList({QStringLiteral("T1")}));
    EXPECT_EQ(stoppedAt, QList<int>({4}));
    EXPECT_FALSE(m_channel.ShutdownRequested());

    // The "SAR" left during the mailing was taken by its stop checks: no pass follows. The next mailing
    // starts with a clean slate and runs to its end.
    TickUntil(*worker, 16);
    EXPECT_EQ(m_jobs.passes, 0);
    EXPECT_EQ(m_jobs.runs, QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_EQ(stoppedAt, QList<int>({4, 0}));
}

TEST_F(TickTest, TheStopEventStopsTheWorkAndTellsAShutdownFromTheStopControl)
{
    const std::pair<std::vector<StopKind>, bool> cases[] = {
        {{StopKind::Stop}, false},
        {{StopKind::Shutdown}, true},
        {{StopKind::Stop, StopKind::Shutdown}, true},
        {{StopKind::Shutdown, StopKind::Stop}, true},
    };
    for (const auto& [kinds, shutdown] : cases) {
        StopEvent stop;
        CommandChannel channel(m_file, stop);
        EXPECT_FALSE(channel.StopRequested());
        for (const StopKind kind : kinds)
            stop.Set(kind);
        EXPECT_TRUE(channel.StopRequested());
        EXPECT_EQ(channel.ShutdownRequested(), shutdown);
    }
}

TEST_F(TickTest, ADatabaseErrorInAJobIsLoggedAndTheServiceGoesOn)
{
    ASSERT_TRUE(m_file.Recreate());
    const auto worker = StartWorker(60);
    m_jobs.duringPass = [] { throw db::DatabaseError(QStringLiteral("database is locked")); };
    m_jobs.takeDueTask = []() -> QString {
        throw db::DatabaseError(QStringLiteral("no such table: TAVO9_TASKS"));
    };
    Issue(storage::ServiceCommand::Synchronize);
    // The pass ran at the first second, so the due check comes eight seconds later.
    TickUntil(*worker, 9);

    EXPECT_EQ(Raw("SVCStatus"), QStringLiteral("0"));
    EXPECT_EQ(Raw("SVCListLock"), QStringLiteral("0"));
    EXPECT_EQ(m_file.TakeGuiCommand(), QStringLiteral("UA"));
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" SYNCHRONIZATION FAILED: database is locked")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" DUE CHECK FAILED: no such table: TAVO9_TASKS")))
        << lines[1].toStdString();

    m_jobs.duringPass = nullptr;
    Issue(storage::ServiceCommand::Synchronize);
    Advance(1);
    worker->Tick();
    EXPECT_EQ(m_jobs.passes, 2);
}

// The clock put back or moved on under the running service, as a wrong time corrected or a summer time
// rule would: the timer neither waits for the time put back nor runs more than one pass for the time
// skipped, and each jump is noted in the log.
class ClockJumpTest : public TickTest
{
protected:
    bool LoggedJump(const char* start) const
    {
        const QStringList lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.mid(9).startsWith(QLatin1String(start)); });
    }
};

TEST_F(ClockJumpTest, AClockPutBackAnHourLeavesTheTimerTheTimeItHadLeft)
{
    const auto worker = StartWorker(5);
    TickUntil(*worker, 200);
    m_now = m_now.addSecs(-3600);
    const int checksBefore = m_jobs.dueChecks;
    // The pass comes after the hundred seconds that the interval still had, not an hour later.
    int ticks = 0;
    while (m_jobs.passes == 0 && ticks < 2 * 3600) {
        Advance(1);
        worker->Tick();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 100, 1);
    // The due checks went on meanwhile, every eight seconds.
    EXPECT_GE(m_jobs.dueChecks - checksBefore, 12);
    EXPECT_TRUE(LoggedJump("<Clock put back by 3599 seconds"))
        << LogLines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ClockJumpTest, AClockMovedOnADayRunsOnePassForTheTimeSkippedAndTheNextAnIntervalLater)
{
    const auto worker = StartWorker(5);
    TickUntil(*worker, 10);
    Advance(24 * 3600);
    worker->Tick();
    EXPECT_EQ(m_jobs.passes, 1);
    for (int second = 0; second < 299; ++second) {
        Advance(1);
        worker->Tick();
    }
    EXPECT_EQ(m_jobs.passes, 1);
    Advance(1);
    worker->Tick();
    EXPECT_EQ(m_jobs.passes, 2);
    EXPECT_TRUE(LoggedJump("<Clock moved forward by 86400 seconds"))
        << LogLines().join(QLatin1Char('\n')).toStdString();
}

// A scheduled mailing on a real database, taken by the real due check: the clock moved on past its due
// time sends it once, and put back again it is not sent a second time.
TEST_F(ClockJumpTest, AMailingDueInTheTimeSkippedIsSentOnceAndNotAgainWhenTheClockGoesBack)
{
    const testing::TestDatabase database = testing::MakeTestDatabase(testing::Backend::Embedded);
    ASSERT_TRUE(storage::ATASKS::CreateTable(*database.connection));
    const QString taskId = QStringLiteral("1DA6F09A3B09B2");
    {
        storage::ATASKS tasks(*database.connection);
        ASSERT_TRUE(tasks.Open());
        tasks.AddNew();
        tasks.TASKID = taskId;
        tasks.STATUS = static_cast<std::int32_t>(storage::TaskStatus::Waiting);
        tasks.SEND_DATE = m_started.addSecs(30 * 60).toSecsSinceEpoch();
        ASSERT_TRUE(tasks.Update());
    }
    DueTasks due(database.connectString, m_log);
    m_jobs.takeDueTask = [&] { return due.TakeDueTask(); };
    m_jobs.duringMailing = [&](const QString& id) {
        storage::ATASKS tasks(*database.connection);
        tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), id);
        ASSERT_TRUE(tasks.Open());
        tasks.Edit();
        tasks.STATUS = static_cast<std::int32_t>(storage::TaskStatus::Finished);
        ASSERT_TRUE(tasks.Update());
    };
    const auto worker = StartWorker(60);

    TickUntil(*worker, 100);
    EXPECT_TRUE(m_jobs.runs.isEmpty());
    Advance(3600);
    for (int second = 0; second < 16; ++second) {
        Advance(1);
        worker->Tick();
    }
    EXPECT_EQ(m_jobs.runs, QStringList{taskId});

    m_now = m_now.addSecs(-3600);
    const int checksBefore = m_jobs.dueChecks;
    for (int second = 0; second < 120; ++second) {
        Advance(1);
        worker->Tick();
    }
    EXPECT_EQ(m_jobs.runs, QStringList{taskId});
    EXPECT_GE(m_jobs.dueChecks - checksBefore, 14);
}

} // namespace
} // namespace calvetta::service
