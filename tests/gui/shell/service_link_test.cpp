// The poll of the service, with the command file written as the service writes it: what each state
// shows, that the first poll shows everything and a repeated one nothing, which refresh requests refresh
// which tabs in which order, and the progress of a mailing.
#include "gui/shell/service_link.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>
#include <map>

namespace calvetta::testing {
namespace {

using gui::ServiceButton;
using State = gui::ShownServiceState;

// Records every write, so that a poll that should write nothing can be seen to write nothing.
struct RecordingDisplay : gui::ServiceDisplay
{
    void ShowRow(int row, const QString& text) override
    {
        rows[row] = text;
        ++writes;
    }
    void ShowPane(int pane, const QString& text) override
    {
        panes[pane] = text;
        ++writes;
    }
    void SetButton(ServiceButton button, bool enabled, std::optional<bool> visible) override
    {
        buttons[button].first = enabled;
        if (visible)
            buttons[button].second = *visible;
        ++writes;
    }
    std::map<int, QString> rows, panes;
    std::map<ServiceButton, std::pair<bool, bool>> buttons;
    int writes = 0;
};

struct LinkWorld
{
    LinkWorld()
    {
        for (const gui::View view : {gui::View::Lists, gui::View::Drafts, gui::View::Tasks,
                                     gui::View::Reports, gui::View::Clients, gui::View::Stats})
            world.state->SetRefresher(view, [this, view] { refreshed.push_back(view); });
        file().Recreate();
    }
    storage::CommandFile file() { return world.state->commandFile(); }
    int LogCount() const { return static_cast<int>(world.state->logLines().size()); }
    QString LastLog() const { return world.state->logLines().back(); }

    GuiWorld world;
    int state = State::Running;
    RecordingDisplay display;
    std::vector<gui::View> refreshed;
    gui::ServiceLink link{*world.state, display, [this] { return std::optional<int>(state); }};
};

TEST(ServiceLink, EachStateShowsItsRowPaneLogAndButtons)
{
    struct Case
    {
        int state;
        bool clientMode;
        const char *row, *pane, *log;
        std::pair<bool, bool> start, stop; // enabled, visible
        bool synchronize;
    };
    const Case cases[] = {
        {State::Stopped,
         false,
         "Stopped",
         "Service stopped",
         "<Service> The mail service is stopped.",
         {true, true},
         {false, false},
         false},
        {State::Running,
         false,
         "Running",
         "Service running",
         "<Service> The mail service is running.",
         {false, false},
         {true, true},
         true},
        {State::ClientMode,
         true,
         "Client mode",
         "Client mode",
         "<Service> Client mode: the service runs on another machine.",
         {false, true},
         {false, false},
         true},
    };
    for (const Case& each : cases) {
        LinkWorld link;
        link.state = each.state;
        link.world.state->settings.clientMode = each.clientMode;
        link.link.Poll();
        EXPECT_EQ(link.display.rows[0], U(each.row));
        EXPECT_EQ(link.display.panes[0], U(each.pane));
        EXPECT_TRUE(link.world.state->logLines().join(QLatin1Char('\n')).contains(U(each.log))) << each.row;
        EXPECT_EQ(link.display.buttons[ServiceButton::Start], each.start) << each.row;
        EXPECT_EQ(link.display.buttons[ServiceButton::Stop], each.stop) << each.row;
        EXPECT_EQ(link.display.buttons[ServiceButton::Synchronize].first, each.synchronize) << each.row;
    }

    LinkWorld pending;
    pending.link.Poll();
    pending.state = State::StopPending;
    pending.link.Poll();
    EXPECT_EQ(pending.display.rows[0], QStringLiteral("Stopping"));
    EXPECT_EQ(pending.display.panes[0], QStringLiteral("Service stopping"));
    EXPECT_TRUE(pending.LastLog().endsWith(QStringLiteral("<Service> The mail service is stopping...")));
}

TEST(ServiceLink, FirstPollShowsEverythingAndClearsTheOldEventAndAnUnchangedPollWritesNothing)
{
    LinkWorld link;
    link.file().WriteVersion(QStringLiteral("13.5"));
    link.file().WriteSctStatus(QStringLiteral("0"));
    link.file().WriteLastError(QStringLiteral("an error from before the program started"));
    link.link.Poll();
    for (int row = 0; row < 10; ++row)
        EXPECT_TRUE(link.display.rows.contains(row)) << "row " << row;
    EXPECT_EQ(link.display.rows[1], QStringLiteral("13.5"));
    EXPECT_EQ(link.display.rows[2], QStringLiteral("Idle"));
    EXPECT_EQ(link.file().ReadLastError(), QString()) << "the old event text is cleared, not shown";
    EXPECT_FALSE(
        link.world.state->logLines().join(QLatin1Char('\n')).contains(QStringLiteral("from before")));
    EXPECT_EQ(link.refreshed, (std::vector{gui::View::Tasks, gui::View::Reports})) << "the state change";

    const int writes = link.display.writes, lines = link.LogCount();
    const QStringList log = link.world.state->logLines();
    link.refreshed.clear();
    link.link.Poll();
    // The version row is written on every poll, as it always was; nothing else.
    EXPECT_EQ(link.display.writes, writes + 1);
    EXPECT_EQ(link.world.state->logLines(), log);
    EXPECT_EQ(link.LogCount(), lines);
    EXPECT_TRUE(link.refreshed.empty());

    link.file().WriteLastError(QStringLiteral("   "));
    link.link.Poll();
    EXPECT_EQ(link.world.state->logLines(), log) << "blanks are no event";
    link.file().WriteLastError(QStringLiteral("Mailbox of list A refused the login"));
    link.link.Poll();
    EXPECT_TRUE(link.LastLog().endsWith(QStringLiteral("<Calvetta> Mailbox of list A refused the login")));
    link.link.Poll();
    EXPECT_TRUE(link.LastLog().endsWith(QStringLiteral("refused the login")));
    const QStringList before = link.world.state->logLines();
    link.link.Poll();
    EXPECT_EQ(link.world.state->logLines(), before) << "the same event is logged once";
    ASSERT_TRUE(gui::RequestSynchronize(*link.world.state));
    link.link.Poll();
    EXPECT_EQ(link.world.state->logLines().size(), 3);
    EXPECT_TRUE(link.LastLog().endsWith(QStringLiteral("refused the login")))
        << "after a request it is again";
}

TEST(ServiceLink, RefreshRequestsRefreshTheirTabsInOrderAndAreTakenOnce)
{
    struct Case
    {
        const char* request;
        std::vector<gui::View> refreshed;
    };
    using V = gui::View;
    const Case cases[] = {
        {"UT", {V::Tasks}}, {"UTR", {V::Tasks, V::Reports}},
        {"UL", {V::Lists}}, {"UA", {V::Drafts, V::Lists, V::Tasks, V::Reports, V::Clients}},
        {"ua", {}},         {"XY", {}},
    };
    for (const Case& each : cases) {
        LinkWorld link;
        link.link.Poll();
        link.refreshed.clear();
        link.file().WriteGuiCommand(U(each.request));
        link.link.Poll();
        EXPECT_EQ(link.refreshed, each.refreshed) << each.request;
        EXPECT_EQ(link.file().TakeGuiCommand(), QString()) << each.request << " is reset to 0";
        EXPECT_TRUE(link.world.state->pollEnabled);
    }

    LinkWorld paused;
    paused.file().WriteGuiCommand(QStringLiteral("UA"));
    {
        const gui::AppState::PollPause pause(*paused.world.state);
        paused.link.Poll();
    }
    EXPECT_TRUE(paused.refreshed.empty());
    EXPECT_EQ(paused.display.writes, 0) << "a poll while the switch is off does nothing";
    paused.link.Poll();
    EXPECT_EQ(paused.refreshed.front(), gui::View::Drafts) << "the request waited for the next poll";
}

TEST(ServiceLink, AMailingShowsItsProgressAndStartInTheLog)
{
    LinkWorld link;
    link.link.Poll();
    link.file().WriteCurrentJob({QStringLiteral("Garden club"), QStringLiteral("Autumn at the club")});
    link.file().WriteSctStatus(storage::ServiceStatus::Sending(QStringLiteral("T1")));
    link.file().WriteProgress({100, 40, 5, 1});
    link.link.Poll();

    EXPECT_EQ(link.display.rows[2], QStringLiteral("Sending a mailing"));
    EXPECT_EQ(link.display.rows[3], QStringLiteral("Autumn at the club"));
    EXPECT_EQ(link.display.rows[4], QStringLiteral("Garden club"));
    const QStringList rows{link.display.rows[5], link.display.rows[6], link.display.rows[7],
                           link.display.rows[8], link.display.rows[9]};
    EXPECT_EQ(rows, U({"100", "35", "65", "5", "1"}));
    EXPECT_EQ(link.display.panes[2], QStringLiteral("Delivered: 35"));
    EXPECT_EQ(link.display.panes[3], QStringLiteral("Open: 65"));
    EXPECT_EQ(link.display.panes[4], QStringLiteral("Errors: 5"));
    EXPECT_FALSE(link.display.buttons[ServiceButton::Synchronize].first);
    const QString log = link.world.state->logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("A mailing has started.")));
    EXPECT_TRUE(log.contains(QStringLiteral("List: Garden club")));
    EXPECT_TRUE(log.contains(QStringLiteral("Subject: Autumn at the club")));

    // The service stops in the middle: its last status is kept, so the progress stays readable.
    link.state = State::Stopped;
    link.file().WriteSctStatus(QStringLiteral("0"));
    link.file().WriteProgress({100, 41, 5, 1});
    link.link.Poll();
    EXPECT_EQ(link.display.rows[6], QStringLiteral("36"));
}

TEST(ServiceLink, AStateThatCannotBeReadIsLoggedOnceAndShownAsStopped)
{
    GuiWorld world;
    RecordingDisplay display;
    gui::ServiceLink link(*world.state, display, [] { return std::optional<int>(); });
    link.Poll();
    link.Poll();
    EXPECT_EQ(display.rows[0], QStringLiteral("Stopped"));
    EXPECT_EQ(world.state->logLines().join(QLatin1Char('\n')).count(QStringLiteral("cannot be read")), 1);
}

TEST(ServiceLink, TheMainWindowShowsTheRowsInTheTasksTabAndThePanesInTheStatusBar)
{
    ShellWorld shell(Language::German, [] { return std::optional<int>(State::Running); });
    shell.world.state->commandFile().WriteSctStatus(QStringLiteral("0"));
    shell.window->serviceLink().Poll();
    EXPECT_EQ(shell.Row(0), QStringLiteral("Läuft"));
    EXPECT_EQ(shell.window->pane(0)->text(), QStringLiteral("Dienst läuft"));
    EXPECT_EQ(shell.window->pane(1)->text(), QStringLiteral("Bereit"));
    EXPECT_TRUE(shell.window->findChild<QWidget*>(QStringLiteral("startServiceButton"))->isHidden());
    EXPECT_FALSE(shell.window->findChild<QWidget*>(QStringLiteral("stopServiceButton"))->isHidden());
}

} // namespace
} // namespace calvetta::testing
