// Starting and stopping the real service from the main window: the stop question's three answers, the
// question turned off for good, client mode, which controls nothing, and what the user is told when a
// service of another account's cannot be controlled.
#include "gui/shell/service_commands.h"
#include "gui/shell/stop_question.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "shell_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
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

// "Don't ask again" that cannot be stored stops the service this time and tells that the question comes
// back, instead of letting the next stop ask again untold.
TEST(ServiceControl, DontAskAgainThatCannotBeStoredIsTold)
{
    ShellWorld shell;
    gui::AppState& state = *shell.world.state;
    const QString path = shell.RefuseSettingsWrites();
    WhenModalOpens([](QWidget* modal) {
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("dontAskAgainButton")),
                          Qt::LeftButton);
    });

    EXPECT_TRUE(gui::StopQuestion::Ask(state, shell.window.get())) << "the service is stopped all the same";
    ASSERT_EQ(shell.world.dialogs.shown.size(), 1u);
    EXPECT_EQ(shell.world.dialogs.shown[0].severity, widgets::Severity::Error);
    EXPECT_EQ(shell.world.dialogs.shown[0].text, state.texts.Format(gui::Text::AskStopNotSaved, {path}));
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

// An ordinary account before a system unit, with a pkexec on its PATH that refuses: the refusal is
// told, and so is a helper that is missing from the program folder.
TEST(ServiceControl, AnOrdinaryAccountIsToldWhyTheHelperDidNotControlTheService)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as an ordinary account: the test below runs it so";
    ShellWorld shell;
    const service::ServiceControl control(shell.world.state->settings.localSettingsPath,
                                          QStringLiteral(CALVETTA_SERVICE_PROGRAM));
    ASSERT_TRUE(
        control.Record(service::StartType::OnDemand, QStringLiteral("root"), service::UnitScope::System));
    auto& shown = shell.world.dialogs.shown;
    shell.window->serviceCommands().Start();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().text,
              QStringLiteral("The administrator rights to start or stop the service were not given."));

    TempFolder empty;
    shell.world.state->settings.programFolder = empty.Path();
    shell.window->serviceCommands().StopService(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back().text, empty.Path(QStringLiteral("tavosvcsetup is missing or cannot be run")));
}

TEST(ServiceControl, AnOrdinaryAccountIsToldWhyTheHelperDidNotControlTheServiceAsNobody)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "this account is an ordinary one: the test above ran as it";
    TempFolder folder;
    WriteBytes(folder.Path(QStringLiteral("pkexec")), "#!/bin/sh\nexit 127\n");
    ASSERT_TRUE(QFile::setPermissions(folder.Path(QStringLiteral("pkexec")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(folder.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const auto run = RunProgram(
        QStringLiteral("runuser"),
        {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("env"),
         QStringLiteral("PATH=") + folder.Path() + QStringLiteral(":/usr/bin:/bin"),
         QStringLiteral("HOME=/tmp"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
         QCoreApplication::applicationFilePath(),
         QStringLiteral(
             "--gtest_filter=ServiceControl.AnOrdinaryAccountIsToldWhyTheHelperDidNotControlTheService")},
        std::chrono::minutes(2));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exitCode, 0) << run->output.toStdString();
    EXPECT_TRUE(run->output.contains("[  PASSED  ] 1 test")) << run->output.toStdString();
}

} // namespace
} // namespace calvetta::testing
