// The service is always removed before it is installed again, so that a changed start type or account
// takes effect, and a service that still runs on the old settings is stopped first.
#include "gui/setup/service_installation.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/service_manager/service_identity.h"
#include "platform/text_file.h"

#include <cerrno>
#include <chrono>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace calvetta::gui::setup {

namespace {

using service::ServiceControl;
using service::StartType;
using service::UnitScope;

const QString kPolkitFolder = QStringLiteral("/etc/polkit-1/rules.d");
const QString kPolkitRuleName = QStringLiteral("50-calvetta.rules");
// pkexec's own exit codes when the administrator's rights were not given or the dialog was dismissed.
constexpr int kPkexecNotAuthorised = 127;
constexpr int kPkexecDismissed = 126;
constexpr auto kPollStep = std::chrono::milliseconds(100);

bool IsRoot()
{
    return ::geteuid() == 0;
}

void WaitForStop(const ServiceControl& control)
{
    QElapsedTimer waited;
    waited.start();
    while (control.RunningProcess() && waited.elapsed() < service::kStopPatience.count())
        std::this_thread::sleep_for(kPollStep);
}

} // namespace

QString PolkitRulePath()
{
    const QString chosen = qEnvironmentVariable(kPolkitFolderVariable);
    return (chosen.isEmpty() ? kPolkitFolder : chosen) + QLatin1Char('/') + kPolkitRuleName;
}

QString PolkitRuleText()
{
    return QStringLiteral(
               "// Every user of this machine may start and stop the mailing list service, and do nothing "
               "else with it.\n"
               "polkit.addRule(function(action, subject) {\n"
               "    if (action.id == \"org.freedesktop.systemd1.manage-units\" &&\n"
               "        action.lookup(\"unit\") == \"%1\") {\n"
               "        var verb = action.lookup(\"verb\");\n"
               "        if (verb == \"start\" || verb == \"stop\")\n"
               "            return polkit.Result.YES;\n"
               "    }\n"
               "});\n")
        .arg(service::kUnitName);
}

QString WritePolkitRule()
{
    const QString path = PolkitRulePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // polkitd reads the rules under an account of its own.
    if (!WriteFileAtomically(path, PolkitRuleText().toUtf8()) ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return QStringLiteral("the polkit rule %1 cannot be written").arg(path);
    return {};
}

QString RunningAccount()
{
    const passwd* own = ::getpwuid(::geteuid());
    return own ? QString::fromLocal8Bit(own->pw_name) : QString();
}

bool IsOtherAccount(const QString& account)
{
    return !account.isEmpty() && account != RunningAccount();
}

bool NeedsRoot(const ServiceControl& control, const ServicePlan& plan)
{
    if (IsRoot())
        return false;
    return (plan.install && IsOtherAccount(plan.account)) || control.InstalledScope() == UnitScope::System;
}

void RemoveService(ServiceControl& control)
{
    const auto scope = control.InstalledScope();
    if (!scope)
        return;
    if (control.Stop())
        WaitForStop(control);
    control.Remove();
    if (*scope == UnitScope::System && IsRoot())
        QFile::remove(PolkitRulePath());
}

service::ControlResult ReplaceService(ServiceControl& control, const ServicePlan& plan,
                                      const QString& dataFolder)
{
    RemoveService(control);
    if (!plan.install)
        return {};
    service::ControlResult installed = control.Install(plan.startType, plan.account, dataFolder);
    if (installed.ok() && control.InstalledScope() == UnitScope::System)
        if (QString problem = WritePolkitRule(); !problem.isEmpty())
            return {service::ControlStep::Service, std::move(problem), {}};
    return installed;
}

QString HelperDocumentsFolder()
{
    return QFileInfo(DocumentsFolder()).canonicalFilePath();
}

QStringList HelperArguments(const ServicePlan& plan, const QString& documentsFolder)
{
    if (!plan.install)
        return {HelperWord::Remove, documentsFolder};
    return {HelperWord::Install,
            plan.startType == StartType::Automatic ? HelperWord::Automatic : HelperWord::OnDemand,
            plan.account, documentsFolder};
}

QStringList ControlArguments(ServiceVerb verb, const QString& documentsFolder)
{
    return {verb == ServiceVerb::Start ? HelperWord::Start : HelperWord::Stop, documentsFolder};
}

ElevatedResult RunElevated(const QString& helper, const QStringList& arguments)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return {Elevation::NoPkexec, {}};
    if (const QFileInfo program(helper); !program.isFile() || !program.isExecutable())
        return {Elevation::Failed, QStringLiteral("%1 is missing or cannot be run").arg(helper)};
    // The helper may wait for a mailing's current recipient before the service stops.
    const auto patience = service::kStopPatience + std::chrono::minutes(5);
    const auto result = RunProgram(pkexec, QStringList{helper} + arguments,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(patience));
    if (!result)
        return {Elevation::Failed, QStringLiteral("%1 did not end").arg(helper)};
    if (result->exitCode == kPkexecNotAuthorised || result->exitCode == kPkexecDismissed)
        return {Elevation::Refused, QString::fromLocal8Bit(result->output).trimmed()};
    if (result->exitCode != 0)
        return {Elevation::Failed, QString::fromLocal8Bit(result->output).trimmed()};
    return {};
}

} // namespace calvetta::gui::setup
