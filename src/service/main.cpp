// tavosvc: the mailing service, and the tool that installs, removes, starts and stops it. The first argument
// decides; without a switch the program runs as the service when the service manager started it.
#include "platform/paths.h"
#include "platform/service_manager/service_identity.h"
#include "service/host/console.h"
#include "service/host/due_tasks.h"
#include "service/host/run_modes.h"
#include "service/host/service_host.h"
#include "service/host/service_switches.h"
#include "service/host/stop_signals.h"
#include "service/mailbox/host_sync.h"
#include "service/mailing/host_mailing.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QCoreApplication>

namespace calvetta::service {
namespace {

enum class Action
{
    Install,
    Uninstall,
    Console,
    Start,
    Stop,
    Help,
    Service,
};

struct Switch
{
    const char* name;
    Action action;
};

const Switch kSwitches[] = {
    {"install", Action::Install}, {"uninstall", Action::Uninstall},
    {"console", Action::Console}, {"start", Action::Start},
    {"stop", Action::Stop},       {"?", Action::Help},
    {"help", Action::Help},       {"h", Action::Help},
};

// Only the first argument counts, and only when it begins with "-" or "/"; its name is compared without
// regard to case.
Action ActionOf(int argc, char** argv)
{
    if (argc < 2 || (argv[1][0] != '-' && argv[1][0] != '/'))
        return Action::Service;
    const QString name = QString::fromLocal8Bit(argv[1] + 1);
    for (const Switch& known : kSwitches)
        if (name.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return known.action;
    return Action::Service;
}

QString ServiceTitle()
{
    return QLatin1String(kServiceName) + QStringLiteral(" Service");
}

void PrintHelp()
{
    PrintToConsole(Banner(ServiceTitle()) + UsageLines());
}

// Until the service manager starts the program, there is no service to run: the program says how to use
// it instead, with the texts that administrators know.
void PrintNotStartedAsService()
{
    PrintToConsole(QStringLiteral("StartServiceCtrlDispatcher failed.") + QLatin1Char('\n') +
                   Banner(ServiceTitle() + QLatin1Char('\n')) + UsageLines() + QLatin1Char('\n'));
}

// What the worker's tick sets going: the synchronisation passes over the lists' mailboxes and the due
// mailings.
class ProgramJobs final : public ServiceJobs
{
public:
    explicit ProgramJobs(ServiceHost& host) : m_host(host) {}

    void Synchronize() override
    {
        RunSynchronizePass(m_host.settings(), m_host.commands(), m_host.commandFile(), m_host.log(), m_kept);
    }

    QString TakeDueTask() override
    {
        return DueTasks(ServiceSettings::ReadDatabaseLink(m_host.settings().localSettingsPath), m_host.log())
            .TakeDueTask();
    }

    void RunTask(const QString& taskId) override
    {
        RunMailingTask(taskId, m_host.settings(), m_host.commands(), m_host.commandFile(), m_host.log());
    }

private:
    ServiceHost& m_host;
    KeptRequests m_kept; // the passes' requests kept in the mailbox, from one pass to the next
};

int RunService(Action action, int argc, char** argv)
{
    // Before any thread starts, Qt's own included, so that every thread leaves the signals to this one.
    StopSignals signals;
    // A console whose reader has gone makes a print fail, not the service end in the middle of a mailing.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    ServiceHost host(LocalSettingsPath());
    ProgramJobs jobs(host);
    if (action == Action::Console)
        return RunInConsole(host, jobs, signals);
    return RunAsService(host, jobs, signals);
}

} // namespace
} // namespace calvetta::service

int main(int argc, char** argv)
{
    using namespace calvetta::service;
    const Action action = ActionOf(argc, argv);
    if (action == Action::Console)
        return RunService(action, argc, argv);
    if (action == Action::Service) {
        const QString startedBy = qEnvironmentVariable(kServiceMarker);
        if (startedBy == QLatin1String(kStartedDetached))
            LeaveTheTerminal();
        PrintToConsole(QStringLiteral("\nStartServiceCtrlDispatcher being called.\n"
                                      "This may take several seconds.  Please wait.\n"));
        if (startedBy.isEmpty()) {
            PrintNotStartedAsService();
            return EXIT_SUCCESS;
        }
        return RunService(action, argc, argv);
    }
    QCoreApplication application(argc, argv);
    switch (action) {
    case Action::Install:
        InstallService();
        break;
    case Action::Uninstall:
        RemoveService();
        break;
    case Action::Start:
        StartService();
        break;
    case Action::Stop:
        StopService();
        break;
    default:
        PrintHelp();
        break;
    }
    return EXIT_SUCCESS;
}
