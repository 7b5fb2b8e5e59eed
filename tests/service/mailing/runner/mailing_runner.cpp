// One mailing run in a process of its own, as the service runs it, for the tests that kill it at any
// moment. Arguments: the local settings file, the data folder and the TASKID. The service log goes to
// logs/runner.txt in the data folder; the progress goes to the command file.
#include "platform/text_file.h"
#include "service/mailing/host_mailing.h"
#include "service/mailing/mailing_run.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class NeverStop final : public calvetta::service::StopSignal
{
public:
    bool StopRequested() override { return false; }
    bool MachineGoingDown() override { return false; }
    bool Cancelled() override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QString dataFolder = arguments[2];
    calvetta::storage::CommandFile commandFile(dataFolder);
    const QString logFile = QDir(dataFolder).filePath(QStringLiteral("logs/runner.txt"));
    calvetta::service::CommandFileReporter reporter(
        commandFile, [&](const QString& line) { calvetta::AppendTextLine(logFile, line); });
    NeverStop stop;
    calvetta::service::MailingRun run({arguments[1], dataFolder, reporter, stop, {}});
    return run.RunTask(arguments[3]) ? 0 : 1;
}
