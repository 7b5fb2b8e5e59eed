// A new user's first start of the real program: the setup wizard comes up by itself, one Finish makes the
// data folder, the database and a running service, and the main window follows.
#include "gui/real_program.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

namespace calvetta::testing {

TEST(FirstRun, ExpressSetupEndsInTheMainWindowWithTheServiceRunning)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    TempFolder folder;
    const QString documents = folder.Path(QStringLiteral("documents"));
    // As root the setup would write a system unit and a polkit rule: both go into the test's folder.
    QProcessEnvironment redirected;
    redirected.insert(QStringLiteral("CALVETTA_UNIT_FOLDER"), folder.Path(QStringLiteral("units")));
    redirected.insert(QStringLiteral("CALVETTA_POLKIT_FOLDER"), folder.Path(QStringLiteral("polkit")));
    QObject owner;
    QProcess* program = StartMainProgram(documents, folder.Path(), &owner, redirected);
    const QString local = documents + QStringLiteral("/Brenik Calvetta/local9.brenik");
    service::ServiceControl service(local, QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvc"));
    const auto stopService = qScopeGuard([&] {
        EndProgram(*program);
        service.Stop();
        (void)QTest::qWaitFor([&] { return !service.RunningProcess(); }, 30'000);
        // One that had not yet taken its lock when Stop looked for it.
        EndProcessesOnFolder("CALVETTA_DOCUMENTS", documents);
    });

    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindows(kSetupWindowTitle).size() == 1; }, 30'000))
        << "the setup wizard shows itself";
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
             VisibleWindows(kSetupWindowTitle).front(), QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindows(kMainWindowTitle).size() == 1; }, 30'000))
        << "Finish leads to the main window";

    const QString data = Profile(local).ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR"));
    EXPECT_EQ(data, documents + QStringLiteral("/Brenik Calvetta/data/"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("tavo.accdb")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("default/report9.html")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.RunningProcess().has_value(); }, 30'000))
        << "the service runs on the new data folder";
    EXPECT_EQ(program->state(), QProcess::Running);
}

} // namespace calvetta::testing
