// The worker's side of the command file and the stop event: which work it is doing (the status that the
// command file shows), whether it has been told to leave that work, and the stop check that every long
// loop of a pass or a mailing calls between units of work.
#pragma once

#include "service/host/service_events.h"
#include "storage/command_file.h"

#include <QString>

namespace calvetta::service {

class CommandChannel
{
public:
    CommandChannel(storage::CommandFile& file, const StopEvent& stop);

    // The command that the main program left, reset in the file; empty when there is none.
    QString TakeServiceCommand() { return m_file.TakeServiceCommand(); }

    // True, and the work is to be left, when the command cancels the mailing being sent.
    bool CheckDeleteCommand(const QString& command);

    // The stop check: true means leave the loop now. It also takes the waiting command, so that a cancel of
    // the running mailing is seen here; any other command taken here is dropped.
    bool StopRequested();

    // True when the stop came because the machine is going down: the mailing is then left to be resumed.
    bool ShutdownRequested() const { return m_stop.IsSet() && m_stop.kind() == StopKind::Shutdown; }
    // True once the command cancelled the mailing being sent.
    bool CancelRequested() const { return m_cancelled; }

    // Starts a pass ("SAR") or a mailing ("SEND_<TASKID>"): the abort and cancel flags are cleared and the
    // status published with the progress at zero.
    void BeginWork(const QString& status);
    // Back to idle: status "0", progress at zero.
    void EndWork() { PublishStatus(storage::ServiceStatus::Idle); }
    void PublishStatus(const QString& status);

    const QString& status() const { return m_status; }

private:
    storage::CommandFile& m_file;
    const StopEvent& m_stop;
    QString m_status = storage::ServiceStatus::Idle;
    bool m_abort = false;
    bool m_cancelled = false;
};

} // namespace calvetta::service
