// The commands on the selected list: the member programs started with the right arguments, and deleting a
// list through its page with everything that belongs to it.
#include "gui/tabs/delete_list_page.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "platform/profile.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

namespace calvetta::testing {

namespace {

// Finish on the page, with the boxes ticked or not as given.
void FinishDeletion(bool clients, bool statistics, bool confirm = true)
{
    WhenShown<gui::DeleteListWizard>([=](gui::DeleteListWizard& wizard) {
        wizard.findChild<QCheckBox*>(QStringLiteral("deleteClientsBox"))->setChecked(clients);
        wizard.findChild<QCheckBox*>(QStringLiteral("deleteStatsBox"))->setChecked(statistics);
        wizard.findChild<QCheckBox*>(QStringLiteral("confirmDeleteBox"))->setChecked(confirm);
        wizard.button(QWizard::FinishButton)->click();
        if (wizard.isVisible())
            wizard.reject();
    });
}

struct DeleteWorld : TabWorld
{
    DeleteWorld()
    {
        AddList({QStringLiteral("L1"), QStringLiteral("Birds"), true, 0, 0, 0, 7});
        AddList({QStringLiteral("L2"), QStringLiteral("Cats")});
        AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
        AddClient(QStringLiteral("U2"), QStringLiteral("L2"), QStringLiteral("Bob"));
        AddStat({QStringLiteral("L1"), QDateTime(QDate(2025, 1, 2), QTime(0, 0)), 7});
        Profile shared(state->settings.sharedSettingsPath);
        for (const char* section : {"ELISTS", "EXTSERVERPAUSE", "EXTSERVERMAXCON2"}) {
            shared.Write(QLatin1String(section), QStringLiteral("L1"), QStringLiteral("1"));
            shared.Write(QLatin1String(section), QStringLiteral("L2"), QStringLiteral("2"));
        }
        for (const char* kind : {"subscribedopt", "subscribe", "remove", "error"})
            WriteBytes(Data(QStringLiteral("response/L1.%1.msg9").arg(QLatin1String(kind))), "x");
        WriteBytes(Data(QStringLiteral("response/L2.subscribe.msg9")), "x");
        tab = std::make_unique<gui::ListsTab>(*state, nullptr);
        tab->Refresh();
        tab->mainList()->SelectKey(QStringLiteral("L1"));
    }

    bool ListTableExists(const QString& id) { return database().TableExists(QStringLiteral("TAVO_") + id); }
    QString Key(const char* section, const QString& id)
    {
        return Profile(state->settings.sharedSettingsPath).ReadString(QLatin1String(section), id);
    }

    std::unique_ptr<gui::ListsTab> tab;
};

} // namespace

TEST(ListCommands, MemberProgramsGetTheTableOrTheListOfTheSelectedList)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Linked"), true, 1});
    world.RecordPrograms({QStringLiteral("quilboext"), QStringLiteral("ferrant")});
    gui::ListsTab tab(*world.state, nullptr);
    tab.Refresh();

    world.commands->Run(gui::Command::EditSubscribers);
    EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::NoListSelected]);
    EXPECT_EQ(world.dialogs.shown.back().caption, world.state->texts[gui::Text::EditSubscribersCaption]);

    tab.mainList()->SelectKey(QStringLiteral("L1"));
    world.commands->Run(gui::Command::EditSubscribers);
    EXPECT_EQ(world.ArgumentsOf(QStringLiteral("quilboext")),
              (QStringList{QStringLiteral("-TAB1"), QStringLiteral("TAVO_L1")}));
    world.commands->Run(gui::Command::ImportMembers);
    EXPECT_EQ(world.ArgumentsOf(QStringLiteral("ferrant")),
              (QStringList{QStringLiteral("-IMPORT"), QStringLiteral("L1")}));
}

TEST(ListCommands, DeletingAListTakesItsTableRowKeysResponsesClientsAndStatistics)
{
    DeleteWorld world;
    bool pollWasOff = false;
    WhenShown<gui::DeleteListWizard>([&](gui::DeleteListWizard& wizard) {
        pollWasOff = !world.state->pollEnabled;
        EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("listNameText"))->text(),
                  QStringLiteral("Birds"));
        EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("membersText"))->text(), QStringLiteral("7"));
        // Finish without the confirmation keeps the page open and deletes nothing.
        wizard.button(QWizard::FinishButton)->click();
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::ConfirmListDeletion]);
        EXPECT_TRUE(world.ListTableExists(QStringLiteral("L1")));
        wizard.findChild<QCheckBox*>(QStringLiteral("confirmDeleteBox"))->setChecked(true);
        wizard.button(QWizard::FinishButton)->click();
    });
    world.commands->Run(gui::Command::DeleteList);

    EXPECT_TRUE(pollWasOff);
    EXPECT_TRUE(world.state->pollEnabled);
    EXPECT_FALSE(world.ListTableExists(QStringLiteral("L1")));
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_LISTS WHERE LISTID = 'L1'")), 0);
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_USERS WHERE LISTID = 'L1'")), 0);
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_STAT WHERE LISTID = 'L1'")), 0);
    for (const char* section : {"ELISTS", "EXTSERVERPAUSE", "EXTSERVERMAXCON2"}) {
        EXPECT_TRUE(world.Key(section, QStringLiteral("L1")).isEmpty()) << section;
        EXPECT_EQ(world.Key(section, QStringLiteral("L2")), QStringLiteral("2")) << section;
    }
    EXPECT_EQ(QDir(world.Data(QStringLiteral("response"))).entryList(QDir::Files),
              QStringList{QStringLiteral("L2.subscribe.msg9")});
    // The other list is untouched, and the tab shows it alone.
    EXPECT_TRUE(world.ListTableExists(QStringLiteral("L2")));
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_USERS")), 1);
    ASSERT_EQ(world.tab->mainList()->topLevelItemCount(), 1);
    EXPECT_TRUE(world.LastLog().contains(
        world.state->texts.Format(gui::Text::ListDeleted, {QStringLiteral("Birds")})));
}

TEST(ListCommands, DeletingAListWithTheBoxesClearedKeepsItsClientsAndStatistics)
{
    DeleteWorld world;
    FinishDeletion(false, false);
    world.commands->Run(gui::Command::DeleteList);
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_LISTS WHERE LISTID = 'L1'")), 0);
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_USERS WHERE LISTID = 'L1'")), 1);
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_STAT WHERE LISTID = 'L1'")), 1);
}

TEST(ListCommands, DeletingIsRefusedWithOnlyALogLineWhileTheServiceHoldsTheLists)
{
    DeleteWorld world;
    world.state->commandFile().WriteListLock(QStringLiteral("1"));
    world.commands->Run(gui::Command::DeleteList);
    EXPECT_TRUE(world.dialogs.shown.empty());
    EXPECT_TRUE(world.LastLog().endsWith(world.state->texts[gui::Text::DeleteListLocked]));
    EXPECT_TRUE(world.ListTableExists(QStringLiteral("L1")));
}

TEST(ListCommands, ADeletionTheDatabaseRefusesIsReportedAndLeavesTheListWhole)
{
    DeleteWorld world;
    world.RefuseDeletions(QStringLiteral("TAVO9_LISTS"));
    FinishDeletion(true, true);
    world.commands->Run(gui::Command::DeleteList);

    ASSERT_FALSE(world.dialogs.shown.empty());
    EXPECT_EQ(world.dialogs.shown.back().severity, widgets::Severity::Error);
    EXPECT_TRUE(world.dialogs.shown.back().text.contains(QStringLiteral("readonly")));
    EXPECT_TRUE(world.state->logLines().isEmpty()) << "not logged as done";
    EXPECT_TRUE(world.ListTableExists(QStringLiteral("L1"))) << "the drop is undone with the row";
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_USERS WHERE LISTID = 'L1'")), 1);
    EXPECT_EQ(world.Key("ELISTS", QStringLiteral("L1")), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(world.Data(QStringLiteral("response/L1.error.msg9"))));
}

} // namespace calvetta::testing
