#include "service/mailbox/host_sync.h"

#include "service/mailbox/examiner_classifier.h"
#include "service/mailbox/sync_pass.h"
#include "service/mailing/host_mailing.h"

namespace calvetta::service {

bool RunSynchronizePass(const ServiceSettings& settings, CommandChannel& channel, storage::CommandFile& file,
                        ServiceLog& log, KeptRequests& kept)
{
    HostPassReporter reporter(file, log);
    ChannelStopSignal stop(channel);
    ExaminerClassifier classifier;
    return Synchronize({settings.localSettingsPath, settings.dataFolder, reporter, stop, classifier, kept});
}

} // namespace calvetta::service
