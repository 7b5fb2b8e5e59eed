// The main window as the administrator meets it: menus in the chosen language, commands without a handler
// disabled wherever they appear, the tab band, and what closing keeps for the next start.
#include "gui/access_keys.h"
#include "gui/shell/commands.h"
#include "platform/profile.h"
#include "shell_fixture.h"
#include "widgets/link_button.h"
#include "widgets/window_placement.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QStatusBar>

namespace calvetta::testing {
namespace {

QStringList MenuTitles(const gui::MainWindow& window)
{
    QStringList titles;
    for (const QAction* action : window.menuBar()->actions())
        titles << action->text();
    return titles;
}

QAction* MenuItem(const gui::MainWindow& window, int popup, const QString& text)
{
    const auto* menu = window.findChild<QMenu*>(QStringLiteral("menu%1").arg(popup));
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Alt and a letter open one menu only, and a letter in an open menu chooses one item only.
void ExpectKeysOfTheirOwn(const QStringList& captions, const std::string& where)
{
    QString keys;
    for (const QString& caption : captions) {
        const QChar key = AccessKey(caption);
        if (key.isNull())
            continue;
        EXPECT_FALSE(keys.contains(key)) << where << ": " << caption.toStdString();
        keys += key;
    }
}

struct LanguageCase
{
    Language language;
    QStringList titles;
    const char* title;
    const char* aboutItem;
    const char* optionsItem;
};

TEST(MainWindow, MenusTitleAndItemsFollowTheLanguage)
{
    const LanguageCase cases[] = {
        {Language::English,
         U({"&File", "Mail &Service", "Member &Lists", "&Outgoing Messages", "Sen&t Messages",
            "&Incoming Messages", "&External Clients", "Message &Drafts", "&Help"}),
         "Calvetta 13.5", "&About Calvetta", "&Program Options..."},
        {Language::German,
         U({"&Datei", "Ma&il-Dienst", "&Mitgliederlisten", "&Ausgehende Nachrichten",
            "&Gesendete Nachrichten", "&Eingehende Nachrichten", "E&xterne Clients", "&Nachrichtenentwürfe",
            "&Hilfe"}),
         "Calvetta 13.5", "Über &Calvetta", "&Programmoptionen ..."},
    };
    for (const LanguageCase& each : cases) {
        ShellWorld shell(each.language);
        EXPECT_EQ(MenuTitles(*shell.window), each.titles);
        EXPECT_EQ(shell.window->windowTitle(), U(each.title));
        QAction* about = MenuItem(*shell.window, 8, U(each.aboutItem));
        ASSERT_NE(about, nullptr) << each.aboutItem;
        EXPECT_TRUE(about->isEnabled());
        // The menu item and the main view's button are one command, enabled by its handler.
        QAction* options = MenuItem(*shell.window, 0, U(each.optionsItem));
        ASSERT_NE(options, nullptr) << each.optionsItem;
        EXPECT_TRUE(options->isEnabled());
        EXPECT_TRUE(shell.window->findChild<QWidget*>(QStringLiteral("optionsButton"))->isEnabled());
        ExpectKeysOfTheirOwn(MenuTitles(*shell.window), "menu bar");
        for (const QMenu* menu : shell.window->menuBar()->findChildren<QMenu*>()) {
            QStringList items;
            for (const QAction* action : menu->actions())
                items << action->text();
            ExpectKeysOfTheirOwn(items, menu->title().toStdString());
        }
    }
}

TEST(MainWindow, ClientModeNamesItselfInTheTitle)
{
    ShellWorld shell;
    shell.world.state->settings.clientMode = true;
    EXPECT_EQ(gui::MainWindowTitle(*shell.world.state), QStringLiteral("Calvetta 13.5 (client mode)"));
}

TEST(MainWindow, TabBandSelectsTabsAndTheSelectedOneStays)
{
    ShellWorld shell;
    shell.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window.get()));
    gui::MainView& view = *shell.window->view();
    EXPECT_EQ(view.selectedTab(), gui::View::Lists) << "the lists tab is selected at start";

    QTest::mouseClick(view.TabButton(gui::View::Reports), Qt::LeftButton);
    EXPECT_EQ(view.selectedTab(), gui::View::Reports);
    EXPECT_TRUE(view.TabButton(gui::View::Reports)->IsSelected());
    EXPECT_FALSE(view.TabButton(gui::View::Lists)->IsSelected());

    QTest::mouseClick(view.TabButton(gui::View::Reports), Qt::LeftButton);
    EXPECT_TRUE(view.TabButton(gui::View::Reports)->IsSelected()) << "a click on the selected tab keeps it";

    // Every tab button is reached by the keyboard.
    widgets::LinkButton* drafts = view.TabButton(gui::View::Drafts);
    EXPECT_EQ(drafts->focusPolicy(), Qt::StrongFocus);
    drafts->setFocus();
    QTest::keyClick(drafts, Qt::Key_Space);
    EXPECT_EQ(view.selectedTab(), gui::View::Drafts);
}

TEST(MainWindow, ClosingKeepsWidthsAndPlaceForTheNextStart)
{
    ShellWorld shell;
    shell.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window.get()));
    shell.window->view()->Tab(gui::View::Lists)->mainList()->setColumnWidth(0, 321);
    const QSize size = shell.window->size();
    shell.window->close();

    const Profile local(shell.world.state->settings.localSettingsPath);
    EXPECT_EQ(local.ReadInt(QStringLiteral("COLS"), QStringLiteral("D1"), 0), 321)
        << "the lists stand-in keeps its width in slot 0";
    EXPECT_GT(local.ReadInt(QStringLiteral("MAINSCREEN"), QStringLiteral("RIGHT"), 0), 0);
    EXPECT_FALSE(shell.world.state->pollEnabled) << "no poll runs once the window closes";

    QWidget next;
    widgets::RestoreWindowPlacement(next, shell.world.state->settings.localSettingsPath,
                                    QStringLiteral("MAINSCREEN"));
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.size(), size) << "the next start does not grow by the window's frame";
}

TEST(MainWindow, ClosingTellsInTheLogWhenWidthsAndPlaceCannotBeKept)
{
    ShellWorld shell;
    shell.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window.get()));
    const QString path = shell.RefuseSettingsWrites();
    shell.window->close();

    const QStringList& lines = shell.world.state->logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.back().endsWith(shell.world.state->texts.Format(gui::Text::PlacementNotSaved, {path})))
        << lines.back().toStdString();
}

TEST(MainWindow, LogShowsTheLastThreeLines)
{
    ShellWorld shell;
    for (const char* line : {"one", "two", "three", "four"})
        shell.world.state->Log(QLatin1String(line));
    const auto* log = shell.window->findChild<QListWidget*>(QStringLiteral("applicationLog"));
    ASSERT_EQ(log->count(), 3);
    EXPECT_TRUE(log->item(0)->text().endsWith(QStringLiteral("<Calvetta> two")));
    EXPECT_TRUE(log->item(2)->text().endsWith(QStringLiteral("<Calvetta> four")));
}

} // namespace
} // namespace calvetta::testing
