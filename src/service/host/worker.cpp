#include "service/host/worker.h"

#include "platform/clock.h"
#include "service/host/console.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace calvetta::service {

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kTickSeconds = 1;

const QString kListLocked = QStringLiteral("1");
const QString kListFree = QStringLiteral("0");

} // namespace

Worker::Worker(ServiceJobs& jobs, CommandChannel& channel, storage::CommandFile& file, ServiceLog& log,
               const StopEvent& stop, int intervalMinutes)
    : m_jobs(jobs), m_channel(channel), m_file(file), m_log(log), m_stop(stop), m_interval(intervalMinutes),
      m_lastSynchronisation(Clock::NowSeconds()), m_lastTick(m_lastSynchronisation)
{}

void Worker::Run()
{
    for (;;) {
        const std::int64_t started = Clock::NowSeconds();
        Tick();
        // A short tick is followed by a second's wait, a long one by the next tick at once. A clock put back
        // during the tick would lengthen the wait by as many seconds, so the wait never exceeds a tick.
        const std::int64_t wait =
            std::clamp<std::int64_t>(kTickSeconds - (Clock::NowSeconds() - started), 0, kTickSeconds);
        if (m_stop.Wait(std::chrono::seconds(wait))) {
            PrintToConsole(QStringLiteral("Application requested to shutdown.\n"));
            return;
        }
    }
}

bool Worker::Tick()
{
    NoticeClockJump();
    const QString command = m_channel.TakeServiceCommand();
    // Nothing is being sent between passes and mailings, so a cancel that arrives here matches nothing
    // and is dropped.
    m_channel.CheckDeleteCommand(command);
    const std::int64_t elapsed = Clock::NowSeconds() - m_lastSynchronisation;
    if (PassIsDue(elapsed, command)) {
        RunSynchronisationPass();
    } else if (elapsed % kDueCheckSeconds == 0) {
        QString taskId;
        Guarded(QStringLiteral("DUE CHECK"), [&] { taskId = m_jobs.TakeDueTask(); });
        if (!taskId.isEmpty())
            RunMailing(taskId);
    }
    m_lastTick = Clock::NowSeconds();
    return true;
}

void Worker::NoticeClockJump()
{
    const std::int64_t moved = Clock::NowSeconds() - m_lastTick;
    if (moved <= -kClockJumpSeconds) {
        // Counted from the last pass on the clock as it was, the next timed pass would wait for the
        // time put back as well; an hour back would stop the timer for an hour.
        m_lastSynchronisation += moved;
        m_log.Log(QStringLiteral("<Clock put back by %1 seconds: the synchronization timer keeps its time>")
                      .arg(-moved));
    } else if (moved >= kClockJumpSeconds) {
        m_log.Log(QStringLiteral("<Clock moved forward by %1 seconds since the last tick>").arg(moved));
    }
}

bool Worker::PassIsDue(std::int64_t elapsedSeconds, const QString& command) const
{
    // The command is compared exactly: a "sar" is taken but asks for nothing.
    if (command == storage::ServiceCommand::Synchronize)
        return true;
    return m_interval >= kShortestInterval && elapsedSeconds / kSecondsPerMinute >= m_interval;
}

void Worker::RunSynchronisationPass()
{
    m_channel.BeginWork(storage::ServiceStatus::Synchronizing);
    m_file.WriteListLock(kListLocked);
    Guarded(QStringLiteral("SYNCHRONIZATION"), [&] { m_jobs.Synchronize(); });
    m_file.WriteListLock(kListFree);
    // The next timed pass counts from the end of this one.
    m_lastSynchronisation = Clock::NowSeconds();
    m_channel.EndWork();
    m_file.WriteGuiCommand(storage::GuiCommand::RefreshAll);
}

void Worker::RunMailing(const QString& taskId)
{
    m_channel.BeginWork(storage::ServiceStatus::Sending(taskId));
    Guarded(QStringLiteral("MAILING ") + taskId, [&] { m_jobs.RunTask(taskId); });
    m_channel.EndWork();
    m_file.WriteGuiCommand(storage::GuiCommand::MailingEnded);
}

void Worker::Guarded(const QString& what, const std::function<void()>& job)
{
    try {
        job();
    } catch (const std::exception& error) {
        m_log.Log(what + QStringLiteral(" FAILED: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        m_log.Log(what + QStringLiteral(" FAILED"));
    }
}

} // namespace calvetta::service
