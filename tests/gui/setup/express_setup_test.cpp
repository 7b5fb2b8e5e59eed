// Express setup on a machine where nothing is set up: one page, Finish, and the data folder, the database
// and a running service are there. Run again, it keeps everything that the first run made.
#include "gui/setup/data_folder.h"
#include "gui/setup/setup_world.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/service_manager/service_identity.h"
#include "platform/text_file.h"
#include "storage/recordsets.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace calvetta::testing {
namespace {

void ExpressFinish(QWizard& wizard)
{
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isVisible());
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isVisible());
    Finish(wizard);
}

bool WaitForService(SetupWorld& world)
{
    for (int tries = 0; tries < 200 && !world.Service().RunningProcess(); ++tries)
        QThread::msleep(50);
    return world.Service().RunningProcess().has_value();
}

TEST(ExpressSetup, MakesTheDataFolderTheDatabaseAndARunningService)
{
    SetupWorld world;
    ASSERT_TRUE(world.RunSetup({ExpressFinish}));
    EXPECT_EQ(world.wizardShown, 1);
    EXPECT_TRUE(world.dialogs.shown.empty()) << world.dialogs.shown.front().text.toStdString();

    const QString data = world.DefaultDataFolder();
    EXPECT_EQ(world.Local("DATADIR"), data);
    EXPECT_EQ(world.Local("VERSIONCOMP"), QStringLiteral("110"));
    EXPECT_EQ(world.Local("CLIENTMODE"), QStringLiteral("0"));
    EXPECT_EQ(world.Local("DBLINK"), db::EmbeddedConnectString(data + QStringLiteral("tavo.accdb")));
    EXPECT_EQ(QFileInfo(data).permissions() & 0x0077, 0) << "the data folder is private";
    EXPECT_TRUE(ReadTextFile(data + QStringLiteral("config9.brenik"))
                    ->startsWith(QStringLiteral("// BRENIK CALVETTA")));
    for (const char* sub : gui::setup::kDataSubfolders)
        EXPECT_TRUE(QFileInfo(data + QLatin1String(sub)).isDir()) << sub;
    for (const char* file : gui::setup::kDefaultFiles)
        EXPECT_TRUE(QFileInfo(data + QStringLiteral("default/") + QLatin1String(file)).isFile()) << file;
    for (const char* table : {"TAVO9_LISTS", "TAVO9_TASKS", "TAVO9_USERS", "TAVO9_STAT"})
        EXPECT_TRUE(world.state->database()->TableExists(QLatin1String(table))) << table;

    ASSERT_TRUE(WaitForService(world)) << "the service holds its lock file";
    EXPECT_TRUE(QFileInfo::exists(service::ServiceLockPath(data)));
    // An ordinary user gets a user unit; root a system unit, which every user may start and stop.
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(ReadBytes(world.UnitFile()).contains("\nWantedBy=default.target\n"), !root);
    EXPECT_EQ(QFileInfo::exists(world.PolkitRule()), root);
    EXPECT_TRUE(world.StopService());
}

TEST(ExpressSetup, RunAgainKeepsTheSettingsTheDefaultFilesAndTheDatabaseRows)
{
    SetupWorld world;
    ASSERT_TRUE(world.RunSetup({ExpressFinish}));
    const QString data = world.DefaultDataFolder();
    ASSERT_TRUE(Profile(data + QStringLiteral("config9.brenik"))
                    .Write(QStringLiteral("TAVO"), QStringLiteral("RETRY"), QStringLiteral("7")));
    const QString report = data + QStringLiteral("default/report9.html");
    WriteBytes(report, "<p>our own report</p>");
    world.state->database()->Execute(QStringLiteral("INSERT INTO TAVO9_STAT (STATID, LISTID) VALUES (?, ?)"),
                                     {QStringLiteral("20240101L1"), QStringLiteral("L1")});

    ASSERT_TRUE(world.RunSetup({ExpressFinish}));
    EXPECT_EQ(Profile(data + QStringLiteral("config9.brenik"))
                  .ReadString(QStringLiteral("TAVO"), QStringLiteral("RETRY")),
              QStringLiteral("7"));
    EXPECT_EQ(ReadBytes(report), QByteArray("<p>our own report</p>"));
    EXPECT_EQ(
        db::ToNumber(world.state->database()->QueryValue(QStringLiteral("SELECT COUNT(*) FROM TAVO9_STAT"))),
        1);
    ASSERT_TRUE(WaitForService(world));
    EXPECT_TRUE(world.StopService());
}

// The test above, run by an ordinary account with a pkexec that notes each call: a user's express setup
// asks for no administrator rights.
TEST(ExpressSetup, AnOrdinaryUserIsAskedForNoAdministratorRights)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "this account is an ordinary one: the test above ran as it";
    TempFolder folder;
    const QString bin = folder.Path(QStringLiteral("bin/"));
    const QString notes = folder.Path(QStringLiteral("notes/"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(notes));
    const QString marker = notes + QStringLiteral("pkexec-called");
    WriteBytes(bin + QStringLiteral("pkexec"), "#!/bin/sh\ntouch \"$CALVETTA_PKEXEC_MARKER\"\nexit 127\n");
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& path : {folder.Path(), bin, bin + QStringLiteral("pkexec")})
        ASSERT_TRUE(QFile::setPermissions(path, open));
    ASSERT_TRUE(QFile::setPermissions(notes, open | QFileDevice::WriteOther));

    const auto run = RunProgram(
        QStringLiteral("runuser"),
        {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("env"),
         QStringLiteral("PATH=") + bin + QStringLiteral(":/usr/bin:/bin"), QStringLiteral("HOME=/tmp"),
         QStringLiteral("CALVETTA_PKEXEC_MARKER=") + marker, QCoreApplication::applicationFilePath(),
         QStringLiteral("--gtest_filter=ExpressSetup.MakesTheDataFolderTheDatabaseAndARunningService")},
        std::chrono::minutes(3));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exitCode, 0) << run->output.toStdString();
    EXPECT_TRUE(run->output.contains("[  PASSED  ] 1 test")) << run->output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "pkexec was called";
}

} // namespace
} // namespace calvetta::testing
