// The switches -install, -uninstall, -start and -stop of the service program, printing what they did as
// administrators have always seen it.
#include "service/host/service_switches.h"

#include "platform/paths.h"
#include "platform/service_manager/service_control.h"
#include "service/host/console.h"
#include "service/host/service_settings.h"

#include <cerrno>
#include <thread>

#include <QCoreApplication>

namespace calvetta::service {

namespace {

constexpr std::chrono::milliseconds kStopPoll{1000};

ServiceControl ThisProgram()
{
    return ServiceControl(LocalSettingsPath(), QCoreApplication::applicationFilePath());
}

QString Name()
{
    return QLatin1String(kServiceName);
}

} // namespace

void InstallService()
{
    if (QCoreApplication::applicationFilePath().isEmpty()) {
        PrintToConsole(QStringLiteral("Unable to install %1 - %2\n").arg(Name(), ServiceErrorText(ENOENT)));
        return;
    }
    ServiceControl control = ThisProgram();
    const ControlResult result =
        control.Install(StartType::OnDemand, {}, ServiceSettings::Load(LocalSettingsPath()).dataFolder);
    if (result.ok())
        PrintToConsole(QStringLiteral("%1 installed.\n").arg(Name()));
    else if (result.step == ControlStep::ServiceManager)
        PrintToConsole(QStringLiteral("OpenSCManager failed - %1\n").arg(result.reason));
    else
        PrintToConsole(QStringLiteral("CreateService failed - %1\n").arg(result.reason));
}

void RemoveService()
{
    ServiceControl control = ThisProgram();
    if (!control.IsInstalled()) {
        PrintToConsole(QStringLiteral("OpenService failed - %1\n").arg(kServiceMissing));
        return;
    }
    if (control.Stop()) {
        PrintToConsole(QStringLiteral("Stopping %1.").arg(Name()));
        std::this_thread::sleep_for(kStopPoll);
        auto waited = kStopPoll;
        for (; control.RunningProcess() && waited < kStopPatience; waited += kStopPoll) {
            PrintToConsole(QStringLiteral("."));
            std::this_thread::sleep_for(kStopPoll);
        }
        PrintToConsole(control.RunningProcess() ? QStringLiteral("\n%1 failed to stop.\n").arg(Name())
                                                : QStringLiteral("\n%1 stopped.\n").arg(Name()));
    }
    const ControlResult result = control.Remove();
    PrintToConsole(result.ok() ? QStringLiteral("%1 removed.\n").arg(Name())
                               : QStringLiteral("DeleteService failed - %1\n").arg(result.reason));
}

void StartService()
{
    ThisProgram().Start();
}

void StopService()
{
    ThisProgram().Stop();
}

} // namespace calvetta::service
