// Starting and stopping the real service from the main window: the stop question's three answers, the
// question turned off for good, and client mode, which controls nothing.
#include "gui/shell/service_commands.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "shell_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace calvetta::testing {
namespace {

using State = gui::ShownServiceState;

// The service installed for the test's own account, its unit in a folder of the test.
struct ServiceWorld
{
    ServiceWorld()
    {
        qputenv("CALVETTA_UNIT_FOLDER", QFile::encodeName(units.Path()));
        const auto installed = control().Install(service::StartType::OnDemand, {}, shell.world.Data());
        EXPECT_TRUE(installed.ok()) << installed.reason.toStdString();
    }
    ~ServiceWorld()
    {
        control().Stop();
        WaitFor(State::Stopped);
        control().Remove();
    }
    service::ServiceControl control() const
    {
        return service::ServiceControl(shell.world.state->settings.localSettingsPath,
                                       QStringLiteral(CALVETTA_SERVICE_PROGRAM));
    }
    bool WaitFor(int state)
    {
        return QTest::qWaitFor([&] { return shell.window->serviceCommands().State() == state; }, 30'000);
    }
    void StopAnswering(const char* button)
    {
        WhenModalOpens([button](QWidget* modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("stopQuestion"));
            QTest::mouseClick(modal->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        });
        shell.window->serviceCommands().Stop();
    }
    int AskStop() const
    {
        return Profile(shell.world.state->settings.localSettingsPath)
            .ReadInt(QStringLiteral("TAVO"), QStringLiteral("ASKSTOP"), 1);
    }

    TempFolder units;
    ShellWorld shell;
};

TEST(ServiceControl, StartAndStopTheRealServiceThroughTheQuestion)
{
    ServiceWorld world;
    world.shell.window->serviceCommands().Start();
    ASSERT_TRUE(world.WaitFor(State::Running)) << "the service did not start";
    world.shell.window->serviceLink().Poll();
    EXPECT_EQ(world.shell.Row(0), QStringLiteral("Running"));

    world.StopAnswering("noButton");
    EXPECT_EQ(world.shell.window->serviceCommands().State(), State::Running) << "No keeps it running";
    EXPECT_EQ(world.AskStop(), 1);

    world.StopAnswering("dontAskAgainButton");
    EXPECT_EQ(world.AskStop(), 0) << "the question is off for good";
    const auto state = world.shell.window->serviceCommands().State();
    EXPECT_TRUE(state == State::StopPending || state == State::Stopped);
    ASSERT_TRUE(world.WaitFor(State::Stopped)) << "the service did not stop";

    world.shell.window->serviceCommands().Start();
    ASSERT_TRUE(world.WaitFor(State::Running));
    world.shell.window->serviceCommands().Stop(); // asks nothing now
    EXPECT_TRUE(world.WaitFor(State::Stopped));
}

TEST(ServiceControl, ClientModeOnlyWritesTheLogLine)
{
    ShellWorld shell;
    shell.world.state->settings.clientMode = true;
    shell.window->serviceCommands().Stop();
    shell.window->serviceCommands().Start();
    EXPECT_TRUE(shell.world.state->logLines().back().endsWith(
        QStringLiteral("<Client> In client mode this program does not control the service.")));
    EXPECT_EQ(Profile(shell.world.state->settings.localSettingsPath)
                  .ReadString(QStringLiteral("TAVO"), QStringLiteral("ASKSTOP")),
              QString())
        << "nothing was asked or written";
}

} // namespace
} // namespace calvetta::testing
