// Express setup on a machine where nothing is set up: one page, Finish, and the data folder, the database
// and a running service are there. Run again, it keeps everything that the first run made.
#include "gui/setup/data_folder.h"
#include "gui/setup/setup_world.h"
#include "platform/profile.h"
#include "platform/service_manager/service_identity.h"
#include "platform/text_file.h"
#include "storage/recordsets.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
    EXPECT_TRUE(QFileInfo::exists(world.UnitFile()));
    // Root installs a system unit, which every user may start and stop.
    EXPECT_EQ(QFileInfo::exists(world.PolkitRule()), ::geteuid() == 0);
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

} // namespace
} // namespace calvetta::testing
