#include "service/mailing/host_mailing.h"

#include "service/mailing/mailing_run.h"

namespace calvetta::service {

bool RunMailingTask(const QString& taskId, const ServiceSettings& settings, CommandChannel& channel,
                    storage::CommandFile& file, ServiceLog& log)
{
    CommandFileReporter reporter(file, [&log](const QString& line) { log.Log(line); });
    ChannelStopSignal stop(channel);
    MailingRun run({settings.localSettingsPath, settings.dataFolder, reporter, stop, {}});
    return run.RunTask(taskId);
}

} // namespace calvetta::service
