// A mailing's progress as the administrator watches it in the main window, built as the program builds it,
// while the real service sends to a slow smtp-sink: the window's own poll fills the tasks tab's status rows,
// the status bar and the log, and when the mailing ends it leaves the tasks tab for the reports tab. With
// CALVETTA_SHOTS naming a folder, the window is saved there as a picture in the middle of the mailing.
#include "gui/row_texts.h"
#include "gui/service_run.h"
#include "gui/shell/main_window.h"
#include "gui/tabs/tabs.h"
#include "support/mail_servers.h"
#include "texts/tavo_texts.h"
#include "widgets/icon_theme.h"
#include "widgets/link_button.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include <QLabel>
#include <QListWidget>

namespace calvetta::testing {
namespace {

using gui::Text;

constexpr int kMembers = 30;

// The status bar's panes of the mailing.
enum Pane
{
    ActivityPane = 1,
    DeliveredPane,
    OpenPane,
    ErrorsPane,
};

class MailingProgress : public ::testing::TestWithParam<Language>
{
protected:
    const QString& Text(gui::Text text) const { return world.state->texts[text]; }
    QString Formatted(gui::Text text, int value) const
    {
        return world.state->texts.Format(text, {QString::number(value)});
    }
    // The value of the tasks tab's service status row with that label.
    QString Row(gui::Text label) const
    {
        const int row = static_cast<int>(label) - static_cast<int>(Text::ServiceStateRow);
        return window->view()->Tab(gui::View::Tasks)->details()->Value(row);
    }
    QString Pane(int pane) const { return window->pane(pane)->text(); }
    std::map<QString, QStringList> Listed(gui::View view) const
    {
        return Rows(window->view()->Tab(view)->mainList());
    }
    QStringList LogShown() const
    {
        QStringList lines;
        const auto* log = window->findChild<QListWidget*>(QStringLiteral("applicationLog"));
        for (int i = 0; i < log->count(); ++i)
            lines << log->item(i)->text();
        return lines;
    }
    void Shoot() const
    {
        const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
        if (!shots.isEmpty())
            window->grab().save(QStringLiteral("%1/progress-%2.png")
                                    .arg(shots, GetParam() == Language::English ? QStringLiteral("en")
                                                                                : QStringLiteral("de")));
    }

    GuiWorld world{GetParam()};
    // Each message takes the sink a second to answer: the mailing runs for half a minute.
    SmtpSink sink{1};
    SinkMailing mailing{.members = kMembers};
    QString taskId = ScheduleSinkMailing(world, sink.port(), mailing);
    std::unique_ptr<gui::MainWindow> window = std::make_unique<gui::MainWindow>(*world.state, gui::MakeTabs);
    // Declared last, so that the service is stopped first, whatever the test did.
    ServiceRun service{world.state->settings.localSettingsPath, world.Data()};
};

TEST_P(MailingProgress, ShowsWhileTheServiceSendsAndEndsAsAReport)
{
    widgets::UseIconTheme(); // as the program does before it builds the window
    window->resize(1440, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->view()->TabButton(gui::View::Tasks), Qt::LeftButton);
    ASSERT_EQ(window->view()->selectedTab(), gui::View::Tasks);
    ASSERT_TRUE(Listed(gui::View::Tasks).contains(taskId)) << "scheduled, before the service runs";
    service.Start();

    // Each reading is what the rows and panes show after a poll that brought a new delivered count.
    std::vector<int> delivered;
    std::set<QString> logSeen;
    bool rowSaidSending = false;
    const bool ended = WaitUntil([&] {
        for (const QString& line : LogShown())
            logSeen.insert(line);
        const bool listedAsTask = Listed(gui::View::Tasks).contains(taskId);
        if (listedAsTask && Listed(gui::View::Tasks).at(taskId)[3] == Text(Text::TaskSending))
            rowSaidSending = true;
        // The service counts the recipients first; until then the rows show no mailing size.
        if (listedAsTask && Row(Text::ServiceActivityRow) == Text(Text::RowSending) &&
            Row(Text::ServiceMessagesRow) == QString::number(kMembers) &&
            (delivered.empty() || Row(Text::ServiceDeliveredRow).toInt() != delivered.back())) {
            const int count = Row(Text::ServiceDeliveredRow).toInt();
            delivered.push_back(count);
            EXPECT_EQ(Row(Text::ServiceSubjectRow), mailing.subject);
            EXPECT_EQ(Row(Text::ServiceListRow), mailing.listName);
            EXPECT_EQ(Row(Text::ServiceOpenRow), QString::number(kMembers - count));
            EXPECT_EQ(Row(Text::ServiceErrorsRow), QStringLiteral("0"));
            EXPECT_EQ(Pane(ActivityPane), Text(Text::PaneSending));
            EXPECT_EQ(Pane(DeliveredPane), Formatted(Text::PaneDelivered, count));
            EXPECT_EQ(Pane(OpenPane), Formatted(Text::PaneOpen, kMembers - count));
            EXPECT_EQ(Pane(ErrorsPane), Formatted(Text::PaneErrors, 0));
            if (delivered.size() == 2)
                Shoot();
        }
        return !listedAsTask && Listed(gui::View::Reports).contains(taskId);
    });
    ASSERT_TRUE(ended) << "readings " << delivered.size() << "\n" << service.Output();

    ASSERT_GE(delivered.size(), 2u) << "the count was seen rising while the mailing was on";
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
    EXPECT_LT(delivered.front(), kMembers);
    EXPECT_TRUE(rowSaidSending) << "the tasks tab listed the mailing as being sent";
    const auto logged = [&](const QString& text) {
        return std::any_of(logSeen.begin(), logSeen.end(),
                           [&](const QString& line) { return line.endsWith(QLatin1Char(' ') + text); });
    };
    EXPECT_TRUE(logged(Text(Text::LogMailingStarted)));
    EXPECT_TRUE(logged(world.state->texts.Format(Text::LogMailingList, {mailing.listName})));
    EXPECT_TRUE(logged(world.state->texts.Format(Text::LogMailingSubject, {mailing.subject})));
    EXPECT_TRUE(logged(Formatted(Text::LogMailingSize, kMembers)));

    EXPECT_EQ(Listed(gui::View::Reports).at(taskId)[3], Text(Text::ReportAllDelivered));
    EXPECT_EQ(static_cast<int>(sink.Messages().size()), kMembers);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MailingProgress,
                         ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
