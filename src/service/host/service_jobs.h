// The work that the tick hands out. The synchronisation pass and the mailing run live in folders of their
// own; the tick only decides when each runs and publishes the status around it. Each job calls
// CommandChannel::StopRequested between its units of work and leaves when it answers true.
#pragma once

#include <QString>

namespace calvetta::service {

class ServiceJobs
{
public:
    virtual ~ServiceJobs() = default;

    // One synchronisation pass over the mailbox of every list.
    virtual void Synchronize() = 0;

    // The TASKID of the mailing that is due, already marked as picked up; empty when none is due.
    virtual QString TakeDueTask() = 0;

    // Sends the mailing.
    virtual void RunTask(const QString& taskId) = 0;
};

} // namespace calvetta::service
