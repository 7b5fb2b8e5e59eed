// The update manager clicked as a user clicks it, and the question at start-up: the check box is stored
// the moment it changes, Check Update asks or says that nothing newer was found, and the new-list wizard
// waits for the question.
#include "gui/service_run.h"
#include "gui/shell/service_commands.h"
#include "gui/shell/shell_fixture.h"
#include "gui/update/update_commands.h"
#include "gui/update/update_info.h"
#include "platform/profile.h"
#include "texts/tavo_texts.h"
#include "update_host.h"
#include "widgets/icon_theme.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

namespace calvetta::testing {
namespace {

QString AutoUpdateStored(const gui::AppState& state)
{
    return Profile(state.settings.sharedSettingsPath)
        .ReadString(QStringLiteral("TAVO"), QStringLiteral("AUTOUPDATE"));
}

void Click(QWidget* dialog, const char* button)
{
    auto* found = dialog->findChild<QAbstractButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

void SaveShot(QWidget* dialog, Language language)
{
    const QString folder = QStringLiteral("/tmp/shots-update");
    QDir().mkpath(folder);
    dialog->grab().save(QStringLiteral("%1/update-manager-%2.png").arg(folder, LanguageCode(language)));
}

class UpdateManager : public ::testing::TestWithParam<Language>
{};

TEST_P(UpdateManager, RowsCheckBoxAndCheckUpdate)
{
    UpdateHost host;
    host.Serve("<V>13</V><M>5</M><B>0</B><R>0</R><Y>0</Y>");
    GuiWorld world(GetParam());
    widgets::UseIconTheme(); // as the program does, for the heading's icon in the picture
    gui::AppState& state = *world.state;
    state.settings.updateHost = host.host();
    gui::UpdateCommands commands(state);
    commands.hooks = {[](const QString&) {}, [](QWidget*) {}, [](int) {}};
    ASSERT_TRUE(state.settings.autoUpdate);

    bool checked = false;
    WhenModalOpens([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), state.Text(gui::Text::UpdateManagerCaption));
        auto* rows = dialog->findChild<QTreeWidget*>(QStringLiteral("versionRows"));
        const QDate today = QDate::currentDate();
        const QStringList values{
            QStringLiteral("13.5"), QStringLiteral("10/2023"),
            QStringLiteral("%1/%2").arg(today.month(), 2, 10, QLatin1Char('0')).arg(today.year()),
            state.Text(gui::Text::UpdateSourceDetail), state.Text(gui::Text::DownloadDetail)};
        ASSERT_EQ(rows->topLevelItemCount(), values.size());
        for (int row = 0; row < values.size(); ++row)
            EXPECT_EQ(rows->topLevelItem(row)->text(1), values[row]) << row;
        EXPECT_EQ(rows->topLevelItem(0)->text(0), state.Text(gui::Text::InstalledVersionRow));
        SaveShot(dialog, GetParam());

        // Stored at once, before the dialog closes, and taken over by the running program.
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("checkAtStartBox"));
        EXPECT_TRUE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(AutoUpdateStored(state), QStringLiteral("0"));
        EXPECT_FALSE(state.settings.autoUpdate);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(AutoUpdateStored(state), QStringLiteral("1"));
        EXPECT_TRUE(state.settings.autoUpdate);

        // The same version as this one: the box that says so.
        Click(dialog, "checkUpdateButton");
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].caption, state.Text(gui::Text::NoNewVersionCaption));
        EXPECT_EQ(world.dialogs.shown[0].text, state.Text(gui::Text::NoNewVersion));
        EXPECT_FALSE(world.dialogs.shown[0].question);

        // A newer one: the question, and after No the dialog again without that box.
        host.Serve("<V>13</V><M>5</M><B>1</B><R>0</R><Y>0</Y>");
        world.dialogs.shown.clear();
        Click(dialog, "checkUpdateButton");
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].caption, state.Text(gui::Text::NewVersionCaption));
        EXPECT_TRUE(world.dialogs.shown[0].question);
        EXPECT_TRUE(dialog->isVisible());
        checked = true;
        Click(dialog, "closeButton");
    });
    world.commands->Run(gui::Command::UpdateManager);
    EXPECT_TRUE(checked);
    EXPECT_EQ(state.update->B, 1) << "the numbers of the last check stay";
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdateManager, ::testing::Values(Language::English, Language::German));

TEST(UpdateManagerBox, AChoiceThatCannotBeStoredIsToldAndTheBoxGoesBack)
{
    GuiWorld world(Language::English);
    gui::AppState& state = *world.state;
    gui::UpdateCommands commands(state);
    // A folder where the settings file should be: no write to it can succeed, whoever runs the test.
    const QString path = state.settings.sharedSettingsPath;
    QFile::remove(path);
    QDir().mkpath(path);
    ASSERT_TRUE(state.settings.autoUpdate);

    bool clicked = false;
    WhenModalOpens([&](QWidget* dialog) {
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("checkAtStartBox"));
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].severity, widgets::Severity::Error);
        EXPECT_EQ(world.dialogs.shown[0].text, state.texts.Format(gui::Text::AutoUpdateNotSaved, {path}));
        EXPECT_TRUE(box->isChecked()) << "the box shows what the next start will find";
        EXPECT_TRUE(state.settings.autoUpdate);
        clicked = true;
        Click(dialog, "closeButton");
    });
    world.commands->Run(gui::Command::UpdateManager);
    EXPECT_TRUE(clicked);
}

TEST(StartActions, TheQuestionComesFirstAndTheWizardAfterIt)
{
    for (const bool autoUpdate : {true, false}) {
        ShellWorld shell;
        gui::AppState& state = *shell.world.state;
        state.settings.autoUpdate = autoUpdate;
        // A newer version fetched at start; no list, so the wizard is due as well.
        state.update->V = 13, state.update->M = 6, state.update->B = 0, state.update->R = 0,
        state.update->Y = 0;
        std::optional<std::size_t> boxesBeforeWizard;
        shell.world.commands->Handle(gui::Command::NewMemberList,
                                     [&] { boxesBeforeWizard = shell.world.dialogs.shown.size(); });
        shell.window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxesBeforeWizard.has_value(); }, 5000)) << autoUpdate;
        ASSERT_EQ(*boxesBeforeWizard, autoUpdate ? 1u : 0u) << "the question, answered No, came first";
        if (autoUpdate) {
            EXPECT_EQ(shell.world.dialogs.shown[0].caption, state.Text(gui::Text::NewVersionCaption));
        }
    }
}

TEST(StartActions, YesAtTheStartLeavesOutTheWizardAndThePoll)
{
    ShellWorld shell;
    gui::AppState& state = *shell.world.state;
    state.settings.updateHost = QStringLiteral("updates.example.org");
    state.update->V = 13, state.update->M = 6, state.update->B = 0, state.update->R = 0, state.update->Y = 0;
    shell.world.dialogs.answers = {widgets::Answer::Yes};
    bool wizardRan = false;
    shell.world.commands->Handle(gui::Command::NewMemberList, [&] { wizardRan = true; });
    std::vector<int> exitCodes;
    gui::UpdateCommands::Hooks& hooks = shell.window->updateCommands().hooks;
    hooks.openPage = [](const QString&) {};
    hooks.stopService = [](QWidget*) {};
    hooks.endProgram = [&](int code) { exitCodes.push_back(code); };
    shell.window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exitCodes.empty(); }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(wizardRan) << "no list, but the program is ending";
    EXPECT_FALSE(shell.window->findChild<QTimer*>(QStringLiteral("pollTimer"))->isActive());
}

TEST(StartActions, YesStopsTheRunningServiceAndEndsTheProgram)
{
    ShellWorld shell;
    gui::AppState& state = *shell.world.state;
    ServiceRun service(state.settings.localSettingsPath, state.dataFolder());
    service.Start();
    ASSERT_TRUE(service.WaitForPrompt()) << service.Output();
    ASSERT_EQ(shell.window->serviceCommands().State(), gui::ShownServiceState::Running);

    // The window's own way to the service; only the page and the end are recorded instead of done.
    gui::UpdateCommands commands(state);
    QStringList opened;
    std::vector<int> exitCodes;
    commands.hooks.openPage = [&](const QString& address) { opened << address; };
    commands.hooks.endProgram = [&](int code) { exitCodes.push_back(code); };
    state.settings.updateHost = QStringLiteral("updates.example.org:8443");
    state.update->V = 13, state.update->M = 5, state.update->B = 1, state.update->R = 0, state.update->Y = 0;
    shell.world.dialogs.answers = {widgets::Answer::Yes};
    EXPECT_EQ(commands.PromptNewVersion(shell.window.get()), gui::PromptOutcome::Ending);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://updates.example.org:8443/download/")});
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_TRUE(WaitUntil([&] {
        return shell.window->serviceCommands().State() == gui::ShownServiceState::Stopped;
    })) << service.Output();
    EXPECT_EQ(shell.world.dialogs.shown.size(), 1u) << "the stop asks no question of its own";
}

} // namespace
} // namespace calvetta::testing
