// The service manager's side of the service on Linux. The per-machine settings file records what was
// installed, so that removing and starting find the unit again; the lock file in the data folder tells
// whether the service runs and which process it is.
#include "service/host/service_control.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "service/host/console.h"
#include "service/host/run_modes.h"
#include "service/host/service_host.h"
#include "service/host/service_settings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace calvetta::service {

namespace {

const QString kRecordSection = QStringLiteral("SERVICE");
const QString kStartTypeKey = QStringLiteral("STARTTYPE");
const QString kAccountKey = QStringLiteral("ACCOUNT");
const QString kScopeKey = QStringLiteral("SCOPE");
const QString kUnitKey = QStringLiteral("UNIT");

const QString kUnitName = QStringLiteral("calvetta.service");
const QString kSystemUnitFolder = QStringLiteral("/etc/systemd/system");

constexpr std::chrono::seconds kSystemctlTime{60};
constexpr std::chrono::seconds kStopPoll{1};
// The service gives its worker this long to finish after the stop control; a little more, and it has failed.
constexpr auto kStopPatience = ServiceHost::kStopWait + std::chrono::seconds(10);

const QString kServiceExists = QStringLiteral("The specified service already exists.");
const QString kServiceMissing =
    QStringLiteral("The specified service does not exist as an installed service.");
const QString kAccountMissing =
    QStringLiteral("The user account name specified in the parameter does not exist.");

// A system unit is run by the machine's service manager, a user unit by the installing user's own.
enum class Scope
{
    System,
    User,
};

QString ScopeName(Scope scope)
{
    return scope == Scope::System ? QStringLiteral("system") : QStringLiteral("user");
}

// The text of an error number, as the service's messages have always shown one: text, then its code.
QString ErrorText(int error)
{
    return QStringLiteral("%1 (0x%2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error, 0, 16);
}

QString OwnAccount()
{
    const passwd* own = ::getpwuid(::geteuid());
    return own ? QString::fromLocal8Bit(own->pw_name) : QString();
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

QString UnitFolder(Scope scope)
{
    const QString chosen = qEnvironmentVariable(kUnitFolderVariable);
    if (!chosen.isEmpty())
        return chosen;
    if (scope == Scope::System)
        return kSystemUnitFolder;
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return (QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config")) +
           QStringLiteral("/systemd/user");
}

// Whether a service manager of that scope runs, as systemd itself tells: its runtime folders exist.
bool SystemdRuns(Scope scope)
{
    if (!QFileInfo(QStringLiteral("/run/systemd/system")).isDir())
        return false;
    if (scope == Scope::System)
        return true;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(::getuid());
    return QFileInfo::exists(runtime + QStringLiteral("/systemd/private"));
}

// Runs systemctl for the scope; the reason when it failed.
std::optional<QString> Systemctl(Scope scope, QStringList arguments)
{
    if (scope == Scope::User)
        arguments.prepend(QStringLiteral("--user"));
    const auto result = RunProgram(QStringLiteral("systemctl"), arguments, kSystemctlTime);
    if (!result)
        return QStringLiteral("systemctl %1 did not run").arg(arguments.join(QLatin1Char(' ')));
    if (result->exitCode != 0)
        return QString::fromLocal8Bit(result->output).trimmed();
    return std::nullopt;
}

// A value in a unit file, in double quotes, with "%" doubled because systemd expands specifiers in both. The
// program's path takes no escapes at all: systemd refuses quotes and backslashes in it (see
// UnitCannotName), and it expands no variables there, so a "$" stays as it is. An environment value takes
// C escapes, and no variables are expanded in it either.
enum class UnitValue
{
    Command,
    Environment,
};

QString UnitQuoted(const QString& text, UnitValue kind)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('%') ||
            (kind == UnitValue::Environment && (c == QLatin1Char('\\') || c == QLatin1Char('"'))))
            quoted += c == QLatin1Char('%') ? c : QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// Why a unit cannot hold the path; empty when it can.
QString UnitCannotName(const QString& path, UnitValue kind)
{
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("a unit cannot name %1: it holds a control character").arg(path);
        if (kind == UnitValue::Command && (c == QLatin1Char('"') || c == QLatin1Char('\\')))
            return QStringLiteral(
                       "a unit cannot name the program %1: systemd refuses quotes and backslashes in "
                       "it")
                .arg(path);
    }
    return {};
}

// What an account may do with a file, by its mode: the owner's bits, the group's for a member, else the rest.
class AccountAccess
{
public:
    explicit AccountAccess(const passwd& account)
        : m_name(QString::fromLocal8Bit(account.pw_name)), m_user(account.pw_uid)
    {
        int count = 64;
        m_groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(account.pw_name, account.pw_gid, m_groups.data(), &count) < 0) {
            m_groups.resize(static_cast<std::size_t>(count));
            ::getgrouplist(account.pw_name, account.pw_gid, m_groups.data(), &count);
        }
        m_groups.resize(static_cast<std::size_t>(count));
    }

    // Why the account cannot reach the path with the access named (R_OK, W_OK, X_OK bits); empty when it can.
    // Every folder on the way must let it pass.
    QString Problem(const QString& path, int needed) const
    {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        qsizetype slash = 0;
        while ((slash = absolute.indexOf(QLatin1Char('/'), slash + 1)) > 0)
            if (!May(absolute.left(slash), X_OK))
                return QStringLiteral("the account %1 cannot enter %2").arg(m_name, absolute.left(slash));
        if (!QFileInfo::exists(absolute))
            return QStringLiteral("%1 does not exist").arg(absolute);
        if ((needed & R_OK) && !May(absolute, R_OK))
            return QStringLiteral("the account %1 cannot read %2").arg(m_name, absolute);
        if ((needed & W_OK) && !May(absolute, W_OK))
            return QStringLiteral("the account %1 cannot write in %2").arg(m_name, absolute);
        if ((needed & X_OK) && !May(absolute, X_OK))
            return QStringLiteral("the account %1 cannot enter %2").arg(m_name, absolute);
        return {};
    }

private:
    bool May(const QString& path, int access) const
    {
        if (m_user == 0)
            return true;
        struct stat info
        {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return false;
        int shift = 0; // the rest of the world
        if (info.st_uid == m_user)
            shift = 6;
        else if (std::find(m_groups.begin(), m_groups.end(), info.st_gid) != m_groups.end())
            shift = 3;
        return ((info.st_mode >> shift) & static_cast<mode_t>(access)) == static_cast<mode_t>(access);
    }

    QString m_name;
    uid_t m_user;
    std::vector<gid_t> m_groups;
};

ControlResult Refused(const QString& reason)
{
    return {ControlStep::Service, reason};
}

ControlResult Unreachable(const QString& reason)
{
    return {ControlStep::ServiceManager, reason};
}

} // namespace

struct ServiceControl::Record
{
    Scope scope = Scope::User;
    QString account;
    QString unit;
};

ServiceControl::ServiceControl(QString localSettingsPath, QString program)
    : m_localSettingsPath(std::move(localSettingsPath)), m_program(std::move(program))
{}

bool ServiceControl::IsInstalled() const
{
    return ReadRecord().has_value();
}

ControlResult ServiceControl::Install(StartType startType, const QString& account, const QString& dataFolder)
{
    if (IsInstalled())
        return Refused(kServiceExists);
    const bool named = !account.isEmpty() && account != OwnAccount();
    if (named && !IsRoot())
        return Refused(QStringLiteral("only root can install the service for the account %1").arg(account));
    if (named) {
        const passwd* found = ::getpwnam(account.toLocal8Bit().constData());
        if (!found)
            return Refused(kAccountMissing);
        if (dataFolder.isEmpty())
            return Refused(
                QStringLiteral("no data directory is set for the account %1 to reach").arg(account));
        const AccountAccess access(*found);
        for (const auto& [path, needed] :
             {std::pair{dataFolder, R_OK | W_OK | X_OK}, std::pair{m_localSettingsPath, R_OK},
              std::pair{m_program, R_OK | X_OK}})
            if (const QString problem = access.Problem(path, needed); !problem.isEmpty())
                return Refused(problem);
    }
    for (const auto& [path, kind] :
         {std::pair{m_program, UnitValue::Command}, std::pair{DocumentsFolder(), UnitValue::Environment}})
        if (const QString problem = UnitCannotName(path, kind); !problem.isEmpty())
            return Refused(problem);

    const Scope scope = named || IsRoot() ? Scope::System : Scope::User;
    const QString folder = UnitFolder(scope);
    if (!QDir().mkpath(folder))
        return Unreachable(QStringLiteral("the folder %1 cannot be made: %2").arg(folder, ErrorText(errno)));
    const QString unit = folder + QLatin1Char('/') + kUnitName;
    if (!WriteFileAtomically(unit, UnitText(named ? account : QString()).toUtf8()))
        return Refused(QStringLiteral("the unit %1 cannot be written: %2").arg(unit, ErrorText(errno)));

    Profile record(m_localSettingsPath);
    record.Write(kRecordSection, kStartTypeKey,
                 startType == StartType::Automatic ? QStringLiteral("auto") : QStringLiteral("demand"));
    record.Write(kRecordSection, kAccountKey, named ? account : QString());
    record.Write(kRecordSection, kScopeKey, ScopeName(scope));
    if (!record.Write(kRecordSection, kUnitKey, unit))
        return Refused(QStringLiteral("the installation cannot be recorded in %1").arg(m_localSettingsPath));

    if (!SystemdRuns(scope))
        return {};
    if (const auto failed = Systemctl(scope, {QStringLiteral("daemon-reload")}))
        return Unreachable(*failed);
    if (startType == StartType::Automatic)
        if (const auto failed = Systemctl(scope, {QStringLiteral("enable"), kUnitName}))
            return Refused(*failed);
    return {};
}

ControlResult ServiceControl::Remove()
{
    const auto record = ReadRecord();
    if (!record)
        return Unreachable(kServiceMissing);
    const bool managed = SystemdRuns(record->scope);
    if (managed)
        Systemctl(record->scope, {QStringLiteral("disable"), kUnitName}); // a unit never enabled is fine too
    if (!record->unit.isEmpty() && QFileInfo::exists(record->unit) && !QFile::remove(record->unit))
        return Refused(
            QStringLiteral("the unit %1 cannot be deleted: %2").arg(record->unit, ErrorText(errno)));
    if (managed)
        Systemctl(record->scope, {QStringLiteral("daemon-reload")});
    if (!Profile(m_localSettingsPath).RemoveSection(kRecordSection))
        return Refused(QStringLiteral("the installation cannot be removed from %1").arg(m_localSettingsPath));
    return {};
}

void ServiceControl::Start()
{
    const auto record = ReadRecord();
    if (!record || RunningProcess())
        return;
    if (SystemdRuns(record->scope)) {
        Systemctl(record->scope, {QStringLiteral("start"), kUnitName});
        return;
    }
    // The started program finds the same per-machine settings, whichever account it runs as.
    qputenv(kServiceMarker, kStartedDetached);
    qputenv("CALVETTA_DOCUMENTS", QFile::encodeName(DocumentsFolder()));
    if (!record->account.isEmpty() && record->account != OwnAccount() && IsRoot())
        StartDetached(QStringLiteral("runuser"),
                      {QStringLiteral("-u"), record->account, QStringLiteral("--"), m_program});
    else
        StartDetached(m_program, {});
}

bool ServiceControl::Stop()
{
    const auto process = RunningProcess();
    return process && ::kill(static_cast<pid_t>(*process), SIGUSR1) == 0;
}

std::optional<qint64> ServiceControl::RunningProcess() const
{
    const QString dataFolder = DataFolder();
    if (dataFolder.isEmpty())
        return std::nullopt;
    QLockFile lock(ServiceHost::LockPath(dataFolder));
    qint64 process = 0;
    QString host, application;
    if (!lock.getLockInfo(&process, &host, &application) || host != QSysInfo::machineHostName())
        return std::nullopt;
    // A lock left by a service that died names a process that is gone, or that is now another program.
    const QByteArray name = [&] {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
        return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    }();
    const bool alive = ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
    if (!alive || (!application.isEmpty() && name != application.toLocal8Bit()))
        return std::nullopt;
    return process;
}

QString ServiceControl::UnitText(const QString& account) const
{
    const bool system = !account.isEmpty() || IsRoot();
    QStringList lines = {
        QStringLiteral("[Unit]"),
        QStringLiteral("Description=%1 mailing list service").arg(QLatin1String(kServiceName))};
    // The service synchronises mailboxes and sends mail from its first tick on.
    if (system)
        lines << QStringLiteral("Wants=network-online.target")
              << QStringLiteral("After=network-online.target");
    lines << QString() << QStringLiteral("[Service]") << QStringLiteral("Type=simple")
          << QStringLiteral("ExecStart=") + UnitQuoted(m_program, UnitValue::Command);
    if (!account.isEmpty())
        lines << QStringLiteral("User=") + account;
    lines << QStringLiteral("Environment=") +
                 UnitQuoted(QStringLiteral("CALVETTA_DOCUMENTS=") + DocumentsFolder(),
                            UnitValue::Environment) +
                 QLatin1Char(' ') +
                 UnitQuoted(QLatin1String(kServiceMarker) + QLatin1Char('=') +
                                QLatin1String(kStartedBySystemd),
                            UnitValue::Environment);
    // A stop lets the running mailing reach its next recipient, and the service waits that long for its
    // worker; systemd waits a little longer before it kills.
    lines << QStringLiteral("TimeoutStopSec=%1")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(kStopPatience).count());
    lines << QString() << QStringLiteral("[Install]")
          << QStringLiteral("WantedBy=") +
                 (system ? QStringLiteral("multi-user.target") : QStringLiteral("default.target"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<ServiceControl::Record> ServiceControl::ReadRecord() const
{
    const Profile local(m_localSettingsPath);
    if (local.ReadString(kRecordSection, kStartTypeKey).isEmpty())
        return std::nullopt;
    Record record;
    record.scope =
        local.ReadString(kRecordSection, kScopeKey) == ScopeName(Scope::System) ? Scope::System : Scope::User;
    record.account = local.ReadString(kRecordSection, kAccountKey);
    record.unit = local.ReadString(kRecordSection, kUnitKey);
    return record;
}

QString ServiceControl::DataFolder() const
{
    return ServiceSettings::Load(m_localSettingsPath).dataFolder;
}

namespace {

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
        PrintToConsole(QStringLiteral("Unable to install %1 - %2\n").arg(Name(), ErrorText(ENOENT)));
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
