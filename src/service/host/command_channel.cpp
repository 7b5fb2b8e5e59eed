#include "service/host/command_channel.h"

#include "service/host/console.h"

namespace calvetta::service {

CommandChannel::CommandChannel(storage::CommandFile& file, const StopEvent& stop) : m_file(file), m_stop(stop)
{}

bool CommandChannel::CheckDeleteCommand(const QString& command)
{
    using storage::ServiceCommand::CancelPrefix;
    using storage::ServiceStatus::SendingPrefix;
    if (!command.startsWith(CancelPrefix) || !m_status.startsWith(SendingPrefix) ||
        command.mid(CancelPrefix.size()) != m_status.mid(SendingPrefix.size()))
        return false;
    m_abort = true;
    m_cancelled = true;
    return true;
}

bool CommandChannel::StopRequested()
{
    if (m_abort)
        return true;
    if (CheckDeleteCommand(TakeServiceCommand()))
        return true;
    if (!m_stop.IsSet())
        return false;
    PrintToConsole(QStringLiteral("Application requested to shutdown.\n"));
    m_abort = true;
    return true;
}

void CommandChannel::BeginWork(const QString& status)
{
    m_abort = false;
    m_cancelled = false;
    PublishStatus(status);
}

void CommandChannel::PublishStatus(const QString& status)
{
    m_status = status;
    m_file.WriteServiceStatus(status);
    m_file.WriteSctStatus(status);
    m_file.WriteProgress({});
}

} // namespace calvetta::service
