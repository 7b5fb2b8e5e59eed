// The worker loop and its tick. About once a second the tick takes the main program's command and decides:
// a synchronisation pass when the interval has passed or when it was asked for, otherwise, whenever the
// whole seconds since the last pass are a multiple of eight, a look for a mailing that is due. A pass and
// a mailing never run in the same tick, and nothing else runs while either does. A clock that is put back
// leaves the timer the time it had left, and a jump either way is noted in the service log.
#pragma once

#include "service/host/command_channel.h"
#include "service/host/service_events.h"
#include "service/host/service_jobs.h"
#include "service/host/service_log.h"
#include "storage/command_file.h"

#include <cstdint>
#include <functional>

namespace calvetta::service {

class Worker
{
public:
    // An interval under this many minutes turns the timed pass off; a pass then runs only when asked.
    static constexpr int kShortestInterval = 5;
    // The due check runs on the ticks whose seconds since the last pass are a multiple of this.
    static constexpr int kDueCheckSeconds = 8;
    // Between the end of one tick and the start of the next the clock moves by about a second; a move
    // this large or larger is a jump of the clock itself (or a machine that slept).
    static constexpr int kClockJumpSeconds = 60;

    // The first timed pass comes an interval after this construction, not at once.
    Worker(ServiceJobs& jobs, CommandChannel& channel, storage::CommandFile& file, ServiceLog& log,
           const StopEvent& stop, int intervalMinutes);

    // Ticks until the stop event is set. The wait between ticks is on the stop event, so that a stop
    // is seen within about a second when the service is idle.
    void Run();

    // One tick; always true.
    bool Tick();

private:
    void NoticeClockJump();
    bool PassIsDue(std::int64_t elapsedSeconds, const QString& command) const;
    void RunSynchronisationPass();
    void RunMailing(const QString& taskId);
    // Runs a job; an error escaping it is logged, and the service goes on.
    void Guarded(const QString& what, const std::function<void()>& job);

    ServiceJobs& m_jobs;
    CommandChannel& m_channel;
    storage::CommandFile& m_file;
    ServiceLog& m_log;
    const StopEvent& m_stop;
    const int m_interval;
    std::int64_t m_lastSynchronisation; // the end of the last pass, seconds since 1970
    std::int64_t m_lastTick;            // the end of the last tick
};

} // namespace calvetta::service
