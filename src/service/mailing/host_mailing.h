// The mailing run as the service's worker starts it: the host's stop check, its service log and the
// mailing's keys of the command file, where the main program watches the mailing.
#pragma once

#include "service/host/command_channel.h"
#include "service/host/service_log.h"
#include "service/host/service_settings.h"
#include "service/mailing/mailing_host.h"
#include "storage/command_file.h"

#include <functional>

namespace calvetta::service {

class CommandFileReporter final : public MailingReporter
{
public:
    CommandFileReporter(storage::CommandFile& file, std::function<void(const QString&)> log)
        : m_file(file), m_log(std::move(log))
    {}

    void Log(const QString& text) override { m_log(text); }
    void WriteLastError(const QString& text) override { m_file.WriteLastError(text); }
    void WriteProgress(const MailingProgress& progress) override
    {
        m_file.WriteProgress({progress.recipients, progress.processed, progress.failed, progress.retryPass});
    }
    void WriteCurrentJob(const QString& list, const QString& subject) override
    {
        m_file.WriteCurrentJob({list, subject});
    }
    void WriteGuiCommand(const QString& command) override { m_file.WriteGuiCommand(command); }

private:
    storage::CommandFile& m_file;
    std::function<void(const QString&)> m_log;
};

// The stop control and a cancel of the running mailing end it; SIGTERM leaves it to be resumed.
class ChannelStopSignal final : public StopSignal
{
public:
    explicit ChannelStopSignal(CommandChannel& channel) : m_channel(channel) {}
    bool StopRequested() override { return m_channel.StopRequested(); }
    bool MachineGoingDown() override { return m_channel.ShutdownRequested(); }
    bool Cancelled() override { return m_channel.CancelRequested(); }

private:
    CommandChannel& m_channel;
};

// Sends the mailing that the due check took (ServiceJobs::RunTask). True when the run reached the end of
// its sending phase.
bool RunMailingTask(const QString& taskId, const ServiceSettings& settings, CommandChannel& channel,
                    storage::CommandFile& file, ServiceLog& log);

} // namespace calvetta::service
