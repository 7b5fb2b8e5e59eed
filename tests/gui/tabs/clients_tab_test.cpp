// The clients tab: accounts with their list and details, and deleting one.
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

namespace calvetta::testing {

TEST(ClientsTab, ShowsEachAccountPlainWithItsListAndDetails)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"), 9);
    world.AddClient(QStringLiteral("U2"), QStringLiteral("GONE"), QStringLiteral("Bob"), 0);
    gui::ListsTab lists(*world.state, nullptr);
    gui::ClientsTab clients(*world.state, nullptr);
    lists.Refresh();
    clients.Refresh();

    gui::RowList& list = *clients.mainList();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("ann@client.example"));
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("Birds"));
    EXPECT_EQ(list.topLevelItem(0)->icon(0).name(), QStringLiteral("im-user")) << "status 9 is enabled";
    EXPECT_EQ(list.topLevelItem(1)->text(2), QStringLiteral("GONE"));
    EXPECT_EQ(list.topLevelItem(1)->icon(0).name(), QStringLiteral("im-user-offline"));

    list.SelectKey(QStringLiteral("U1"));
    EXPECT_EQ(clients.details()->Value(3), QStringLiteral("Birds"));
    EXPECT_EQ(clients.details()->Value(7), world.state->texts[gui::Text::ClientEnabledInstructionsPending]);
    list.SelectKey(QStringLiteral("U2"));
    EXPECT_EQ(clients.details()->Value(0), QStringLiteral("Bob"));
    EXPECT_EQ(clients.details()->Value(3), world.state->texts[gui::Text::Missing]) << "not Ann's list";
}

TEST(ClientsTab, DeletingAnAccountAsksRemovesTheRowAndClearsTheDetails)
{
    TabWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
    world.AddClient(QStringLiteral("U2"), QStringLiteral("L1"), QStringLiteral("Bob"));
    gui::ClientsTab clients(*world.state, nullptr);
    clients.Refresh();
    clients.mainList()->SelectKey(QStringLiteral("U1"));

    world.commands->Run(gui::Command::DeleteAccount); // answered No
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_USERS")), 2);
    EXPECT_TRUE(world.state->logLines().isEmpty());

    world.dialogs.answers = {widgets::Answer::Yes};
    world.commands->Run(gui::Command::DeleteAccount);
    EXPECT_TRUE(world.dialogs.shown.back().question);
    EXPECT_EQ(world.Count(QStringLiteral("SELECT COUNT(*) FROM TAVO9_USERS WHERE USERID = 'U1'")), 0);
    EXPECT_EQ(clients.mainList()->topLevelItemCount(), 1);
    EXPECT_TRUE(world.LastLog().contains(QStringLiteral("Ann (ann@client.example)")));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(clients.details()->Value(row), world.state->texts[gui::Text::Missing]) << row;
}

TEST(ClientsTab, ADeletionTheDatabaseRefusesIsReportedAndNotLogged)
{
    TabWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
    world.RefuseDeletions(QStringLiteral("TAVO9_USERS"));
    gui::ClientsTab clients(*world.state, nullptr);
    clients.Refresh();
    clients.mainList()->SelectKey(QStringLiteral("U1"));
    world.dialogs.answers = {widgets::Answer::Yes};
    world.commands->Run(gui::Command::DeleteAccount);

    EXPECT_EQ(world.dialogs.shown.back().severity, widgets::Severity::Error);
    EXPECT_TRUE(world.state->logLines().isEmpty());
    EXPECT_EQ(clients.mainList()->topLevelItemCount(), 1);
}

} // namespace calvetta::testing
