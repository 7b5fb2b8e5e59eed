// Start-up of the service. The data folder is taken before anything in it is touched: a second service
// started by mistake must not empty the command file of the one that runs.
#include "service/host/service_host.h"

#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "service/host/console.h"
#include "service/host/worker.h"

#include <system_error>
#include <utility>

#include <QFileInfo>
#include <QLocale>
#include <QLockFile>

namespace calvetta::service {

namespace {

constexpr int kMajorVersion = 13;
constexpr int kMinorVersion = 5;
constexpr int kPatchVersion = 0;

constexpr int kRuleLength = 79;
const QString kBlankLine = QStringLiteral(" ");

const QString kListFree = QStringLiteral("0");

} // namespace

QString ServiceVersion()
{
    return QStringLiteral("%1 %2.%3.%4")
        .arg(QLatin1String(kServiceName))
        .arg(kMajorVersion)
        .arg(kMinorVersion)
        .arg(kPatchVersion);
}

ServiceHost::ServiceHost(QString localSettingsPath) : m_localSettingsPath(std::move(localSettingsPath))
{}

ServiceHost::~ServiceHost()
{
    if (!m_thread.joinable())
        return;
    m_stop.Set(StopKind::Stop);
    m_thread.join();
}

bool ServiceHost::Init()
{
    m_settings = ServiceSettings::Load(m_localSettingsPath);
    if (!HasDataFolder() || !TakeDataFolder())
        return false;
    m_log.emplace(m_settings.dataFolder);
    m_commandFile.emplace(m_settings.dataFolder);
    m_channel.emplace(*m_commandFile, m_stop);
    LogStart();
    PrepareCommandFile();
    PrintToConsole(Banner(QStringLiteral("Brenik Calvetta Service")));
    return true;
}

bool ServiceHost::StartWorker(ServiceJobs& jobs)
{
    m_worker =
        std::make_unique<Worker>(jobs, *m_channel, *m_commandFile, *m_log, m_stop, m_settings.interval);
    try {
        m_thread = std::thread([this] {
            m_worker->Run();
            m_finished.Set();
        });
    } catch (const std::system_error& error) {
        const QString reason = QString::fromLocal8Bit(error.what());
        m_log->Log(QStringLiteral("<Worker could not start: %1>").arg(reason));
        PrintToConsole(
            QStringLiteral("Failed to start the worker thread (%1).  Application cannot run and will "
                           "be shut down.\n")
                .arg(reason));
        return false;
    }
    return true;
}

bool ServiceHost::HasDataFolder() const
{
    if (m_settings.dataFolder.isEmpty()) {
        PrintToConsole(QStringLiteral("No data directory is set in %1.  The service cannot run.\n")
                           .arg(m_localSettingsPath));
        return false;
    }
    if (!QFileInfo(m_settings.dataFolder).isDir()) {
        PrintToConsole(QStringLiteral("The data directory %1 does not exist.  The service cannot run.\n")
                           .arg(m_settings.dataFolder));
        return false;
    }
    return true;
}

bool ServiceHost::TakeDataFolder()
{
    m_lock = std::make_unique<QLockFile>(ServiceLockPath(m_settings.dataFolder));
    // The lock is the service's for as long as it runs, however long that is; only a lock whose process
    // has gone is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host, application;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application)) {
        PrintToConsole(
            QStringLiteral("Another service is running on the data directory %1 (process %2 on %3).  "
                           "This one ends.\n")
                .arg(m_settings.dataFolder)
                .arg(pid)
                .arg(host));
    } else {
        PrintToConsole(QStringLiteral("The lock file %1 cannot be made in the data directory.  The service "
                                      "cannot run.\n")
                           .arg(ServiceLockPath(m_settings.dataFolder)));
    }
    return false;
}

void ServiceHost::LogStart()
{
    const QString rule(kRuleLength, QLatin1Char('/'));
    const QString started = QLocale::c().toString(Clock::Now(), QStringLiteral("ddd, dd MMM yyyy HH:mm"));
    const QString lines[] = {
        kBlankLine,
        rule,
        QStringLiteral("Start Mailservice ") + started,
        rule,
        kBlankLine,
        QStringLiteral("<Setup Datadir: %1>").arg(m_settings.dataFolder),
        QStringLiteral("<Setup Database: %1>").arg(db::MaskPassword(m_settings.databaseLink)),
        QStringLiteral("<Setup Synchronization Timer: %1 minutes>").arg(m_settings.interval),
        QStringLiteral("<Service Version: %1>").arg(ServiceVersion()),
        kBlankLine,
    };
    for (const QString& line : lines)
        m_log->Log(line);
}

// The file is made new first and the keys written after, so that a reader finds the service idle at once
// and never a command that was left while the service was stopped.
void ServiceHost::PrepareCommandFile()
{
    m_commandFile->Recreate();
    m_commandFile->WriteListLock(kListFree);
    m_channel->PublishStatus(storage::ServiceStatus::Idle);
    m_commandFile->WriteVersion(ServiceVersion());
}

} // namespace calvetta::service
