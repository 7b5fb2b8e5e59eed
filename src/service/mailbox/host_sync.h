// The synchronisation pass as the service's worker starts it: the host's stop check, its service log
// and sync logs, and the keys of the command file where the main program sees the list being worked.
#pragma once

#include "service/host/command_channel.h"
#include "service/host/service_log.h"
#include "service/host/service_settings.h"
#include "service/mailbox/pass_context.h"
#include "storage/command_file.h"

namespace calvetta::service {

class HostPassReporter final : public PassReporter
{
public:
    HostPassReporter(storage::CommandFile& file, ServiceLog& log) : m_file(file), m_log(log) {}

    void Log(const QString& text) override { m_log.Log(text); }
    void WriteLastError(const QString& text) override { m_file.WriteLastError(text); }
    void WriteCurrentJob(const QString& list, const QString& subject) override
    {
        m_file.WriteCurrentJob({list, subject});
    }
    void SyncLog(const QString& listId, const QString& action, const QString& address,
                 const QString& detail) override
    {
        m_log.SyncLog(listId, action, address, detail);
    }

private:
    storage::CommandFile& m_file;
    ServiceLog& m_log;
};

// One pass over every list (ServiceJobs::Synchronize), with the service's returned-mail classifier; the
// tick sets the status keys around it. `kept` lasts from pass to pass. True when the pass went through to its
// end.
bool RunSynchronizePass(const ServiceSettings& settings, CommandChannel& channel, storage::CommandFile& file,
                        ServiceLog& log, KeptRequests& kept);

} // namespace calvetta::service
