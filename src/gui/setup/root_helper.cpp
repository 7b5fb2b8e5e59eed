// Root acts here for an account that may have placed anything in its own folders, so nothing of them is
// read, followed or written: the installed unit says what runs as whom, because only root writes the
// folder of system units, and the running service is found through /proc, which only the kernel writes.
// The service is held by a pidfd before it is looked at, so that what is signalled is what was checked:
// a pid may be reused once its process ends, a pidfd never names another process.
#include "gui/setup/root_helper.h"

#include "gui/setup/service_installation.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/service_manager/account_access.h"
#include "platform/service_manager/service_control.h"
#include "platform/service_manager/service_identity.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace calvetta::gui::setup {

namespace {

using service::StartType;
using service::UnitContents;
using service::UnitScope;

// The PATH of an ordinary account, as a login gives it.
const QString kAccountPath = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
// A unit file that UnitText writes is a few hundred bytes.
constexpr qint64 kUnitSizeLimit = 64 * 1024;

int Fail(const QString& reason)
{
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    return 1;
}

std::optional<uid_t> Requester()
{
    bool ok = false;
    const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
    return ok ? std::optional<uid_t>(uid) : std::nullopt;
}

// The uid of an account that may run the service: it exists and is not root.
std::optional<uid_t> ServiceAccount(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,31}$"));
    if (!valid.match(name).hasMatch())
        return std::nullopt;
    const passwd* account = ::getpwnam(name.toLocal8Bit().constData());
    if (!account || account->pw_uid == 0)
        return std::nullopt;
    return account->pw_uid;
}

// The documents folder is taken as the requester's only when it is an absolute folder of theirs, itself
// no link, named in clean form (no trailing slash, no "." or ".." part) so that the path that is checked
// is the one written into the unit, which is all it is used for.
QString DocumentsProblem(const QString& documents, uid_t requester)
{
    struct stat info
    {};
    if (!QDir::isAbsolutePath(documents) || QDir::cleanPath(documents) != documents ||
        ::lstat(QFile::encodeName(documents).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != requester)
        return QStringLiteral("%1 is no folder of the account that asked").arg(documents);
    return {};
}

QString SystemUnitPath()
{
    return service::UnitFolder(UnitScope::System) + QLatin1Char('/') + service::kUnitName;
}

// The installed system unit, as root placed it: a regular file of root's that no one else may write,
// opened without following a link. Nullopt with the reason when it is not that, or none when missing.
struct InstalledUnit
{
    std::optional<UnitContents> contents;
    QString refusal;
};
InstalledUnit ReadInstalledUnit()
{
    const QString path = SystemUnitPath();
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return {std::nullopt, errno == ENOENT ? QString() : QStringLiteral("%1 cannot be read").arg(path)};
    QFile file;
    struct stat info
    {};
    const bool placedByRoot = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0 &&
                              (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size < kUnitSizeLimit;
    if (!placedByRoot || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {std::nullopt, QStringLiteral("%1 is not the unit that root placed").arg(path)};
    }
    const auto contents = service::ParseUnit(QString::fromUtf8(file.readAll()), UnitScope::System);
    if (!contents)
        return {std::nullopt, QStringLiteral("%1 is not the unit that root placed").arg(path)};
    return {contents, {}};
}

// The installed unit when it belongs to the documents folder; else the reason, empty when none is there.
InstalledUnit UnitOfDocuments(const QString& documents)
{
    InstalledUnit installed = ReadInstalledUnit();
    if (installed.contents && WithTrailingSlash(installed.contents->documentsFolder) != documents)
        return {std::nullopt,
                QStringLiteral("the service is installed for other settings than %1").arg(documents)};
    return installed;
}

// A process held by its pidfd; not held when it had already ended. The system calls are made directly,
// as not every libc wraps them.
class HeldProcess
{
public:
    explicit HeldProcess(pid_t id) : m_pidfd(static_cast<int>(::syscall(SYS_pidfd_open, id, 0))) {}
    HeldProcess(HeldProcess&& other) noexcept : m_pidfd(std::exchange(other.m_pidfd, -1)) {}
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    HeldProcess& operator=(HeldProcess&&) = delete;
    ~HeldProcess()
    {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }

    bool Held() const { return m_pidfd >= 0; }
    // False when the process has ended meanwhile: the signal then reached no one.
    bool Signal(int signal) const
    {
        return ::syscall(SYS_pidfd_send_signal, m_pidfd, signal, nullptr, 0) == 0;
    }
    // A pidfd turns readable when its process ends.
    void WaitForEnd(std::chrono::milliseconds patience) const
    {
        pollfd ended{m_pidfd, POLLIN, 0};
        while (::poll(&ended, 1, static_cast<int>(patience.count())) < 0 && errno == EINTR) {
        }
    }

private:
    int m_pidfd;
};

// The unit's program as it runs: its own path, and "(deleted)" when an update replaced it meanwhile.
bool RunsProgram(const QString& process, const QString& program)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(process)).constData(), target.data(),
                   target.size());
    if (length < 0)
        return false;
    target.truncate(length);
    const QByteArray deleted = " (deleted)";
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFile::decodeName(target) == QFileInfo(program).canonicalFilePath();
}

// The running service of the unit: a process of the unit's program, owned by the unit's account, that
// works on the unit's documents folder. Only what the kernel says of a process counts, and only of the
// process that was held before the look.
std::optional<HeldProcess> ServiceProcess(const UnitContents& unit)
{
    const auto account = ServiceAccount(unit.account);
    if (!account)
        return std::nullopt;
    const QByteArray documents = "CALVETTA_DOCUMENTS=" + QFile::encodeName(unit.documentsFolder);
    for (const QString& process : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t id = static_cast<pid_t>(process.toInt(&numeric));
        if (!numeric)
            continue;
        HeldProcess held(id);
        struct stat info
        {};
        if (!held.Held() ||
            ::stat(QFile::encodeName(QStringLiteral("/proc/") + process).constData(), &info) != 0 ||
            info.st_uid != *account || !RunsProgram(process, unit.program))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(process));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(documents))
            return held;
    }
    return std::nullopt;
}

bool StopService(const UnitContents& unit, bool wait)
{
    if (service::SystemdRuns(UnitScope::System)) {
        QStringList arguments = {QStringLiteral("stop"), service::kUnitName};
        if (!wait)
            arguments.prepend(QStringLiteral("--no-block"));
        return !service::Systemctl(UnitScope::System, arguments);
    }
    const auto process = ServiceProcess(unit);
    if (!process || !process->Signal(SIGUSR1))
        return false;
    if (wait)
        process->WaitForEnd(service::kStopPatience);
    return true;
}

int StartService(const UnitContents& unit)
{
    if (service::SystemdRuns(UnitScope::System)) {
        const auto failed =
            service::Systemctl(UnitScope::System, {QStringLiteral("start"), service::kUnitName});
        return failed ? Fail(*failed) : 0;
    }
    const passwd* account =
        ServiceAccount(unit.account) ? ::getpwnam(unit.account.toLocal8Bit().constData()) : nullptr;
    if (!account)
        return Fail(QStringLiteral("the unit names no account that may run the service"));
    if (const QString problem = service::ChangeableByOthers(unit.program); !problem.isEmpty())
        return Fail(problem);
    // A second service on the same data folder ends at once on its lock, so a start needs no look first.
    // Nothing of pkexec's environment goes to the account: only its own login variables and the unit's.
    const ExtraEnvironment environment = {
        {QStringLiteral("PATH"), kAccountPath},
        {QStringLiteral("HOME"), QFile::decodeName(account->pw_dir)},
        {QStringLiteral("USER"), unit.account},
        {QStringLiteral("LOGNAME"), unit.account},
        {QLatin1String(service::kServiceMarker), QLatin1String(service::kStartedDetached)},
        {QStringLiteral("CALVETTA_DOCUMENTS"), unit.documentsFolder}};
    const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    return !runuser.isEmpty() &&
                   StartDetached(runuser,
                                 {QStringLiteral("-u"), unit.account, QStringLiteral("--"), unit.program},
                                 QStringLiteral("/"), environment, EnvironmentBase::Empty)
               ? 0
               : Fail(QStringLiteral("%1 did not start").arg(unit.program));
}

// Stops the installed unit of the documents, waits for its end, and removes it with the polkit rule.
// Nothing installed is no failure.
QString RemoveUnit(const QString& documents)
{
    const InstalledUnit installed = UnitOfDocuments(documents);
    if (!installed.contents)
        return installed.refusal;
    StopService(*installed.contents, true);
    const bool managed = service::SystemdRuns(UnitScope::System);
    if (managed)
        service::Systemctl(UnitScope::System, {QStringLiteral("disable"), service::kUnitName});
    if (::unlink(QFile::encodeName(SystemUnitPath()).constData()) != 0 && errno != ENOENT)
        return QStringLiteral("the unit %1 cannot be deleted: %2")
            .arg(SystemUnitPath(), service::ServiceErrorText(errno));
    if (managed)
        service::Systemctl(UnitScope::System, {QStringLiteral("daemon-reload")});
    QFile::remove(PolkitRulePath());
    return {};
}

QString InstallUnit(const QStringList& arguments, const QString& documents)
{
    const QString startName = arguments.value(1);
    if (startName != HelperWord::Automatic && startName != HelperWord::OnDemand)
        return QStringLiteral("the start type %1 is not valid").arg(startName);
    const QString account = arguments.value(2);
    if (!ServiceAccount(account))
        return QStringLiteral("the account %1 does not exist or is root").arg(account);
    const QString program = QFileInfo(ProgramFolder() + QStringLiteral("tavosvc")).canonicalFilePath();
    if (const QString problem = service::ChangeableByOthers(ProgramFolder() + QStringLiteral("tavosvc"));
        !problem.isEmpty())
        return problem;
    const UnitContents contents{UnitScope::System, program, account, documents};
    if (const QString problem = service::UnitProblem(contents); !problem.isEmpty())
        return problem;
    if (const QString failure = RemoveUnit(documents); !failure.isEmpty())
        return failure;
    const auto startType = startName == HelperWord::Automatic ? StartType::Automatic : StartType::OnDemand;
    if (const service::ControlResult placed = service::PlaceUnit(contents, startType); !placed.ok())
        return placed.reason;
    if (const QString failure = WritePolkitRule(); !failure.isEmpty())
        return failure;
    // The account that asked may not start a service of another account's: it runs from here on. It is
    // installed all the same when it does not start, and StartService has told why.
    StartService(contents);
    return {};
}

} // namespace

int RunHelper(const QStringList& arguments)
{
    if (::geteuid() != 0)
        return Fail(QStringLiteral("%1 must run as root").arg(QLatin1String(kHelperProgram)));
    const auto requester = Requester();
    if (!requester)
        return Fail(QStringLiteral("%1 runs only through pkexec").arg(QLatin1String(kHelperProgram)));
    const QString verb = arguments.value(0);
    const bool install = verb == HelperWord::Install && arguments.size() == 4;
    const bool onUnit =
        (verb == HelperWord::Remove || verb == HelperWord::Start || verb == HelperWord::Stop) &&
        arguments.size() == 2;
    if (!install && !onUnit)
        return Fail(QStringLiteral("usage: %1 install auto|demand <account> <documents folder>\n"
                                   "       %1 remove|start|stop <documents folder>")
                        .arg(QLatin1String(kHelperProgram)));

    if (const QString problem = DocumentsProblem(arguments.constLast(), *requester); !problem.isEmpty())
        return Fail(problem);
    const QString documents = WithTrailingSlash(arguments.constLast());
    if (install || verb == HelperWord::Remove) {
        const QString failure = install ? InstallUnit(arguments, documents) : RemoveUnit(documents);
        return failure.isEmpty() ? 0 : Fail(failure);
    }
    const InstalledUnit installed = UnitOfDocuments(documents);
    if (!installed.contents)
        return Fail(installed.refusal.isEmpty() ? service::kServiceMissing : installed.refusal);
    if (verb == HelperWord::Start)
        return StartService(*installed.contents);
    return StopService(*installed.contents, false) ? 0
                                                   : Fail(QStringLiteral("the service does not run here"));
}

} // namespace calvetta::gui::setup
