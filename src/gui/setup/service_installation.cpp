// The service is always removed before it is installed again, so that a changed start type or account
// takes effect, and a service that still runs on the old settings is stopped first. The helper trusts
// nothing of its command line: every argument is checked before anything runs as root.
#include "gui/setup/service_installation.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/service_manager/service_identity.h"
#include "platform/text_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace calvetta::gui::setup {

namespace {

using service::ServiceControl;
using service::StartType;
using service::UnitScope;

const QString kPolkitFolder = QStringLiteral("/etc/polkit-1/rules.d");
const QString kPolkitRuleName = QStringLiteral("50-calvetta.rules");
const QString kAutomatic = QStringLiteral("auto");
const QString kOnDemand = QStringLiteral("demand");
const QString kStartVerb = QStringLiteral("start");
const QString kStopVerb = QStringLiteral("stop");
const QString kLocalSettings = QStringLiteral("Brenik Calvetta/local9.brenik");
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

// --- the helper's checks

std::optional<StartType> StartTypeNamed(const QString& name)
{
    if (name == kAutomatic)
        return StartType::Automatic;
    if (name == kOnDemand)
        return StartType::OnDemand;
    return std::nullopt;
}

bool IsAccountName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,31}$"));
    return name.isEmpty() || valid.match(name).hasMatch();
}

bool IsExistingFolder(const QString& path)
{
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

// Under pkexec the settings file must belong to whoever asked, so that root never writes a file of
// somebody else's on request; afterwards it is given back, as root replaced it.
std::optional<uid_t> Requester()
{
    bool ok = false;
    const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
    return ok ? std::optional<uid_t>(uid) : std::nullopt;
}

bool OwnedBy(const QString& path, uid_t user)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid == user;
}

QString LockFileOf(const QString& localSettings)
{
    const QFileInfo info(localSettings);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

// The folder of the settings file, the file and its lock file, which root writes and gives back: a link
// among them would let the requester point root at any file of the machine.
QString PlantedLink(const QString& localSettings)
{
    for (const QString& path :
         {QFileInfo(localSettings).absolutePath(), localSettings, LockFileOf(localSettings)}) {
        struct stat status
        {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode))
            return path;
    }
    return {};
}

// The owner is changed on the names themselves: a link put there meanwhile is given back as a link, and
// what it points to keeps its owner.
void GiveBack(const QString& localSettings, uid_t user)
{
    for (const QString& path : {localSettings, LockFileOf(localSettings)})
        if (::fchownat(AT_FDCWD, QFile::encodeName(path).constData(), user, static_cast<gid_t>(-1),
                       AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != ENOENT)
            std::fprintf(stderr, "cannot give %s back to its owner\n", qPrintable(path));
}

int Fail(const QString& reason)
{
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    return 1;
}

// Starts or stops the service of the requester's settings, as the main program does for a service that
// its account may not control: success only for a stop control that reached the service.
int ControlService(ServiceVerb verb, const QString& documents, const QString& localSettings)
{
    // The unit and a detached start find the per-machine settings of the account that asked.
    qputenv("CALVETTA_DOCUMENTS", QFile::encodeName(documents));
    ServiceControl control(localSettings, ProgramFolder() + QStringLiteral("tavosvc"));
    if (!control.IsInstalled())
        return Fail(service::kServiceMissing);
    if (verb == ServiceVerb::Start) {
        control.Start();
        return 0;
    }
    return control.Stop() ? 0 : Fail(QStringLiteral("the service does not run here"));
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

QString ReplaceService(ServiceControl& control, const ServicePlan& plan, const QString& dataFolder)
{
    RemoveService(control);
    if (!plan.install)
        return {};
    const service::ControlResult installed = control.Install(plan.startType, plan.account, dataFolder);
    if (!installed.ok())
        return installed.reason;
    if (control.InstalledScope() == UnitScope::System)
        return WritePolkitRule();
    return {};
}

QStringList HelperArguments(const ServicePlan& plan, const QString& documentsFolder,
                            const QString& dataFolder)
{
    if (!plan.install)
        return {QStringLiteral("remove"), documentsFolder};
    return {QStringLiteral("install"), plan.startType == StartType::Automatic ? kAutomatic : kOnDemand,
            plan.account, documentsFolder, dataFolder};
}

QStringList ControlArguments(ServiceVerb verb, const QString& documentsFolder)
{
    return {verb == ServiceVerb::Start ? kStartVerb : kStopVerb, documentsFolder};
}

int RunHelper(const QStringList& arguments)
{
    if (!IsRoot())
        return Fail(QStringLiteral("%1 must run as root").arg(QLatin1String(kHelperProgram)));
    const QString verb = arguments.value(0);
    const bool install = verb == QLatin1String("install") && arguments.size() == 5;
    const bool startOrStop = (verb == kStartVerb || verb == kStopVerb) && arguments.size() == 2;
    if (!install && !startOrStop && !(verb == QLatin1String("remove") && arguments.size() == 2))
        return Fail(
            QStringLiteral("usage: %1 install auto|demand <account> <documents folder> <data folder>\n"
                           "       %1 remove|start|stop <documents folder>")
                .arg(QLatin1String(kHelperProgram)));

    const QString documents = WithTrailingSlash(arguments.value(install ? 3 : 1));
    const QString localSettings = documents + kLocalSettings;
    if (const QString link = PlantedLink(localSettings); !link.isEmpty())
        return Fail(QStringLiteral("%1 is a link: it is not followed as root").arg(link));
    if (!IsExistingFolder(documents) || !QFileInfo(localSettings).isFile())
        return Fail(QStringLiteral("%1 holds no settings of this system").arg(documents));
    const auto requester = Requester();
    if (requester && !OwnedBy(localSettings, *requester))
        return Fail(QStringLiteral("%1 does not belong to the account that asked").arg(localSettings));
    if (startOrStop)
        return ControlService(verb == kStartVerb ? ServiceVerb::Start : ServiceVerb::Stop, documents,
                              localSettings);

    ServicePlan plan;
    plan.install = install;
    QString dataFolder;
    if (install) {
        const auto startType = StartTypeNamed(arguments[1]);
        plan.account = arguments[2];
        dataFolder = WithTrailingSlash(arguments[4]);
        if (!startType || !IsAccountName(plan.account) || !IsExistingFolder(dataFolder))
            return Fail(QStringLiteral("the start type, the account or the data folder is not valid"));
        plan.startType = *startType;
    }

    // The unit and a detached start find the per-machine settings of the account that asked.
    qputenv("CALVETTA_DOCUMENTS", QFile::encodeName(documents));
    ServiceControl control(localSettings, ProgramFolder() + QStringLiteral("tavosvc"));
    const QString failure = ReplaceService(control, plan, dataFolder);
    if (requester)
        GiveBack(localSettings, *requester);
    return failure.isEmpty() ? 0 : Fail(failure);
}

ElevatedResult RunElevated(const QString& helper, const QStringList& arguments)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return {Elevation::NoPkexec, {}};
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
