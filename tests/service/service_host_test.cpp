// Start-up of the service on a data folder: what a start leaves in the command file and the log, a second
// service on the same folder, a machine without a data folder, and the worker thread between start and stop.
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "service/host/service_events.h"
#include "service/host/service_host.h"
#include "service/host/service_jobs.h"
#include "storage/command_file.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace calvetta::service {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// Far longer than any tick; the tests wait on events, never on the clock.
constexpr std::chrono::seconds kPatience{60};

QStringList Lines(const char* text)
{
    return SplitTextLines(QString::fromUtf8(text));
}

class ServiceHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(DataFolder() + QStringLiteral("logs")));
        SetDataFolder(m_folder.Path(QStringLiteral("data")));
        Profile local(LocalSettings());
        ASSERT_TRUE(local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"),
                                QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db;UID=mail;PWD=secret")));
        ASSERT_TRUE(Profile(DataFolder() + QStringLiteral("config9.brenik"))
                        .WriteInt(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), 60));
    }

    void SetDataFolder(const QString& folder)
    {
        ASSERT_TRUE(
            Profile(LocalSettings()).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), folder));
    }

    QString LocalSettings() const { return m_folder.Path(QStringLiteral("local9.brenik")); }
    QString DataFolder() const { return m_folder.Path(QStringLiteral("data/")); }
    QString CommandFilePath() const { return DataFolder() + QLatin1String(storage::kCommandFileName); }

    TempFolder m_folder;
};

TEST_F(ServiceHostTest, AStartMakesTheCommandFileNewAndLogsTheSetup)
{
    ASSERT_TRUE(WriteTextLines(CommandFilePath(),
                               Lines("// BRENIK CALVETTA\n[SCT]\nSCCommand=SAR\nSVCStatus=SEND_1\n")));
    const QDateTime started(QDate(2024, 3, 5), QTime(8, 30), Qt::LocalTime);
    const Clock::Override clock(started);
    ServiceHost host(LocalSettings());
    ASSERT_TRUE(host.Init());

    // The command left while the service was stopped is gone and never run; a reader finds the service idle.
    EXPECT_EQ(ReadTextLines(CommandFilePath()),
              Lines("// BRENIK CALVETTA\n[SCT]\nSVCListLock=0\nSVCStatus=0\nSCTStatus=0\nSCTMessages=0\n"
                    "SCTSent=0\nSCTError=0\nSCTRetry=0\nSCTVersion=Calvetta 13.5.0\n"));
    EXPECT_EQ(host.commandFile().TakeServiceCommand(), QString());
    EXPECT_EQ(host.settings().dataFolder, DataFolder());
    EXPECT_EQ(host.settings().interval, 60);

    QStringList logged;
    for (const QString& line : ReadTextLines(host.log().LogPath(started)).value_or(QStringList()))
        logged << line.mid(QStringLiteral("HH:mm:ss ").size());
    ASSERT_EQ(logged.size(), 10) << logged.join(QLatin1Char('|')).toStdString();
    const QString rule(79, QLatin1Char('/'));
    EXPECT_EQ(logged[0], QStringLiteral(" "));
    EXPECT_EQ(logged[1], rule);
    EXPECT_EQ(logged[2], QStringLiteral("Start Mailservice Tue, 05 Mar 2024 08:30"));
    EXPECT_EQ(
        logged.mid(3),
        QStringList(
            {rule, QStringLiteral(" "), QStringLiteral("<Setup Datadir: ") + DataFolder() + QLatin1Char('>'),
             QStringLiteral("<Setup Database: DRIVER={PostgreSQL Unicode};SERVER=db;UID=mail;PWD=***>"),
             QStringLiteral("<Setup Synchronization Timer: 60 minutes>"),
             QStringLiteral("<Service Version: Calvetta 13.5.0>"), QStringLiteral(" ")}));
}

TEST_F(ServiceHostTest, ASecondServiceOnTheSameDataFolderEndsAndLeavesTheFirstAlone)
{
    {
        ServiceHost first(LocalSettings());
        ASSERT_TRUE(first.Init());
        ASSERT_TRUE(first.commandFile().WriteServiceStatus(QStringLiteral("SAR")));
        const QByteArray running = ReadBytes(CommandFilePath());

        ServiceHost second(LocalSettings());
        EXPECT_FALSE(second.Init());
        EXPECT_EQ(ReadBytes(CommandFilePath()), running);
    }
    // The first one has ended and freed the folder.
    EXPECT_TRUE(ServiceHost(LocalSettings()).Init());
}

TEST_F(ServiceHostTest, WithoutADataFolderTheServiceCannotRun)
{
    for (const QString& folder : {QString(), m_folder.Path(QStringLiteral("no such folder"))}) {
        SetDataFolder(folder);
        EXPECT_FALSE(ServiceHost(LocalSettings()).Init()) << folder.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path(QStringLiteral("no such folder"))));
    EXPECT_FALSE(QFileInfo::exists(CommandFilePath()));
}

struct SignallingJobs : ServiceJobs
{
    void Synchronize() override { synchronized.Set(); }
    QString TakeDueTask() override { return {}; }
    void RunTask(const QString&) override {}

    ManualResetEvent synchronized;
};

TEST_F(ServiceHostTest, TheWorkerTakesCommandsUntilItIsStopped)
{
    ServiceHost host(LocalSettings());
    ASSERT_TRUE(host.Init());
    ASSERT_TRUE(host.commandFile().WriteServiceCommand(storage::ServiceCommand::Synchronize));
    SignallingJobs jobs;
    ASSERT_TRUE(host.StartWorker(jobs));

    EXPECT_TRUE(jobs.synchronized.Wait(kPatience));
    host.RequestStop(StopKind::Shutdown);
    EXPECT_TRUE(host.WaitUntilFinished(kPatience));
    EXPECT_TRUE(host.commands().StopRequested());
    EXPECT_TRUE(host.commands().ShutdownRequested());
}

} // namespace
} // namespace calvetta::service
