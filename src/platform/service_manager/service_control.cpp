// The service manager's side of the service on Linux. The per-machine settings file records what was
// installed, so that removing and starting find the unit again; the lock file in the data folder tells
// whether the service runs and which process it is.
#include "platform/service_manager/service_control.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/service_manager/account_access.h"
#include "platform/service_manager/service_identity.h"
#include "platform/service_manager/systemd_unit.h"
#include "platform/text_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <utility>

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

const QString kServiceExists = QStringLiteral("The specified service already exists.");

QString OwnAccount()
{
    const passwd* own = ::getpwuid(::geteuid());
    return own ? QString::fromLocal8Bit(own->pw_name) : QString();
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

ControlResult Refused(const QString& reason)
{
    return {ControlStep::Service, reason, {}};
}

ControlResult Unreachable(const QString& reason)
{
    return {ControlStep::ServiceManager, reason, {}};
}

} // namespace

QString ServiceErrorText(int error)
{
    return QStringLiteral("%1 (0x%2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error, 0, 16);
}

struct ServiceControl::InstalledRecord
{
    UnitScope scope = UnitScope::User;
    QString account;
};

ServiceControl::ServiceControl(QString localSettingsPath, QString program)
    : m_localSettingsPath(std::move(localSettingsPath)), m_program(std::move(program))
{}

bool ServiceControl::IsInstalled() const
{
    return ReadRecord().has_value();
}

std::optional<UnitScope> ServiceControl::InstalledScope() const
{
    const auto record = ReadRecord();
    return record ? std::optional(record->scope) : std::nullopt;
}

bool ServiceControl::NeedsAdministrator() const
{
    const auto record = ReadRecord();
    if (!record || IsRoot())
        return false;
    return record->scope == UnitScope::System ||
           (!record->account.isEmpty() && record->account != OwnAccount());
}

ControlResult ServiceControl::Install(StartType startType, const QString& account, const QString& dataFolder)
{
    if (IsInstalled())
        return Refused(kServiceExists);
    const bool named = !account.isEmpty() && account != OwnAccount();
    if (named && !IsRoot())
        return Refused(QStringLiteral("only root can install the service for the account %1").arg(account));
    if (named)
        if (const AccessProblem problem = AccountRefusal(account, dataFolder))
            return {ControlStep::Service, DescribeAccess(problem, account), problem};
    const UnitContents contents{named || IsRoot() ? UnitScope::System : UnitScope::User, m_program,
                                named ? account : QString(), DocumentsFolder()};
    if (const QString problem = UnitProblem(contents); !problem.isEmpty())
        return Refused(problem);
    // The record comes before the service manager hears of the unit, so that a failed enable still leaves
    // a unit that removing finds.
    const QString unit = UnitFolder(contents.scope) + QLatin1Char('/') + kUnitName;
    const ControlResult placed = PlaceUnit(contents, startType);
    if (!placed.ok() && !QFileInfo::exists(unit))
        return placed;
    if (!Record(startType, contents.account, contents.scope))
        return Refused(QStringLiteral("the installation cannot be recorded in %1").arg(m_localSettingsPath));
    return placed;
}

AccessProblem ServiceControl::AccountRefusal(const QString& account, const QString& dataFolder) const
{
    const auto access = AccountAccess::Find(account);
    if (!access)
        return {AccessRefusal::NoSuchAccount, {}};
    if (dataFolder.isEmpty())
        return {AccessRefusal::NoDataFolder, {}};
    for (const auto& [path, needed] :
         {std::pair{dataFolder, R_OK | W_OK | X_OK}, std::pair{m_localSettingsPath, R_OK},
          std::pair{m_program, R_OK | X_OK}})
        if (const AccessProblem problem = access->Problem(path, needed))
            return problem;
    return {};
}

QString ServiceControl::AccountProblem(const QString& account, const QString& dataFolder) const
{
    return DescribeAccess(AccountRefusal(account, dataFolder), account);
}

bool ServiceControl::Record(StartType startType, const QString& account, UnitScope scope) const
{
    Profile record(m_localSettingsPath);
    record.Write(kRecordSection, kStartTypeKey,
                 startType == StartType::Automatic ? QStringLiteral("auto") : QStringLiteral("demand"));
    record.Write(kRecordSection, kAccountKey, account);
    record.Write(kRecordSection, kScopeKey, UnitScopeName(scope));
    return record.Write(kRecordSection, kUnitKey, UnitFolder(scope) + QLatin1Char('/') + kUnitName);
}

bool ServiceControl::Forget() const
{
    return Profile(m_localSettingsPath).RemoveSection(kRecordSection);
}

ControlResult PlaceUnit(const UnitContents& contents, StartType startType)
{
    const QString folder = UnitFolder(contents.scope);
    if (!QDir().mkpath(folder))
        return Unreachable(
            QStringLiteral("the folder %1 cannot be made: %2").arg(folder, ServiceErrorText(errno)));
    const QString unit = folder + QLatin1Char('/') + kUnitName;
    if (!WriteFileAtomically(unit, UnitText(contents).toUtf8()))
        return Refused(
            QStringLiteral("the unit %1 cannot be written: %2").arg(unit, ServiceErrorText(errno)));
    if (!SystemdRuns(contents.scope))
        return {};
    if (const auto failed = Systemctl(contents.scope, {QStringLiteral("daemon-reload")}))
        return Unreachable(*failed);
    if (startType == StartType::Automatic)
        if (const auto failed = Systemctl(contents.scope, {QStringLiteral("enable"), kUnitName}))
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
    // Only the unit that installing places is deleted: the record lies in a file of the requesting user,
    // and a path read from it would let root delete any file.
    const QString unit = UnitFolder(record->scope) + QLatin1Char('/') + kUnitName;
    if (::unlink(QFile::encodeName(unit).constData()) != 0 && errno != ENOENT)
        return Refused(
            QStringLiteral("the unit %1 cannot be deleted: %2").arg(unit, ServiceErrorText(errno)));
    if (managed)
        Systemctl(record->scope, {QStringLiteral("daemon-reload")});
    if (!Forget())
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
    // The started program finds the same per-machine settings, whichever account it runs as. Both
    // variables are the child's alone: whatever this process starts later is no service.
    const ExtraEnvironment environment = {{QLatin1String(kServiceMarker), QLatin1String(kStartedDetached)},
                                          {QStringLiteral("CALVETTA_DOCUMENTS"), DocumentsFolder()}};
    if (!record->account.isEmpty() && record->account != OwnAccount() && IsRoot())
        StartDetached(QStringLiteral("runuser"),
                      {QStringLiteral("-u"), record->account, QStringLiteral("--"), m_program}, {},
                      environment);
    else
        StartDetached(m_program, {}, {}, environment);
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
    QLockFile lock(ServiceLockPath(dataFolder));
    qint64 process = 0;
    QString host, application;
    if (!lock.getLockInfo(&process, &host, &application) || host != QSysInfo::machineHostName())
        return std::nullopt;
    if (process <= 0)
        return std::nullopt;
    // A lock left by a service that died names a process that is gone, or that is now another program.
    const bool alive = ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
    if (!alive || !RunsThisProgram(process, application))
        return std::nullopt;
    return process;
}

// The lock file lies in a folder that whoever asks names, so what it says proves nothing: the process's
// own program does. Another account's process hides that from all but root, and then only its name is
// left to compare.
bool ServiceControl::RunsThisProgram(qint64 process, const QString& application) const
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(process));
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length >= 0) {
        target.truncate(length);
        // A program replaced on disk while it runs, as by an update, is still this installation's.
        const QByteArray deleted = " (deleted)";
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        const QString own = QFileInfo(m_program).canonicalFilePath();
        return !own.isEmpty() && QFile::decodeName(target) == own;
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
    const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    return application.isEmpty() || name == application.toLocal8Bit();
}

std::optional<ServiceControl::InstalledRecord> ServiceControl::ReadRecord() const
{
    const Profile local(m_localSettingsPath);
    if (local.ReadString(kRecordSection, kStartTypeKey).isEmpty())
        return std::nullopt;
    InstalledRecord record;
    record.scope = UnitScopeNamed(local.ReadString(kRecordSection, kScopeKey));
    record.account = local.ReadString(kRecordSection, kAccountKey);
    return record;
}

QString ServiceControl::DataFolder() const
{
    return WithTrailingSlash(
        Profile(m_localSettingsPath).ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR")).trimmed());
}

} // namespace calvetta::service
