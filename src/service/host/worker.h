// The worker loop and its tick. About once a second the tick takes the main program's command and decides:
// a synchronisation pass when the interval has passed or when it was asked for, otherwise, whenever the
// whole seconds since the last pass are a multiple of eight, a look for a mailing that is due. A pass and
// a mailing never run in the same tick, and nothing else runs while either does.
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

    // The first timed pass comes an interval after this construction, not at once.
    Worker(ServiceJobs& jobs, CommandChannel& channel, storage::CommandFile& file, ServiceLog& log,
           const StopEvent& stop, int intervalMinutes);

    // Ticks until the stop event is set. The wait between ticks is on the stop event, so that a stop
    // is seen within about a second when the service is idle.
    void Run();

    // One tick; always true.
    bool Tick();

private:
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
};

} // namespace calvetta::service
