// The member-lists tab: its rows and details as a refresh leaves them, the selection that follows the
// list and not the position, and the detail lines of lists that are not the ordinary case.
#include "gui/tabs/list_details.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

namespace calvetta::testing {

namespace {

QString Text(const TabWorld& world, gui::Text text)
{
    return world.state->texts[text];
}

} // namespace

TEST(ListsTab, RefreshShowsEachListWithItsIconAndKeepsTheSelectionOnTheSameList)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds"), true, 0, 0, 0, 12});
    world.AddList({QStringLiteral("L2"), QStringLiteral("Cats"), false, 1, 2});
    gui::ListsTab tab(*world.state, nullptr);
    tab.Refresh();

    gui::RowList& list = *tab.mainList();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    QTreeWidgetItem* birds = list.topLevelItem(0);
    EXPECT_EQ(birds->text(0), QStringLiteral("Birds"));
    EXPECT_EQ(birds->text(2), QStringLiteral("l1@example.org"));
    EXPECT_EQ(birds->text(3), QStringLiteral("12"));
    EXPECT_EQ(birds->icon(0).name(), gui::IconName(gui::ListIcon::Regular));
    EXPECT_EQ(list.topLevelItem(1)->icon(0).name(), gui::IconName(gui::ListIcon::LinkedInactive));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(tab.details()->Value(row), Text(world, gui::Text::ListDetailNone)) << "nothing chosen yet";

    list.SelectKey(QStringLiteral("L2"));
    EXPECT_EQ(tab.details()->Value(0), QStringLiteral("Cats"));

    // Two new lists sort in front of the selected one: neither is the one just made, and the selection
    // stays with "Cats".
    world.AddList({QStringLiteral("L3"), QStringLiteral("Ants")});
    world.AddList({QStringLiteral("L5"), QStringLiteral("Apes")});
    tab.Refresh();
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.SelectedKeys(), QStringList{QStringLiteral("L2")});
    EXPECT_EQ(tab.details()->Value(0), QStringLiteral("Cats"));

    // One list made while "Cats" was selected: the user goes on with the new one.
    world.AddList({QStringLiteral("L6"), QStringLiteral("Bees")});
    tab.Refresh();
    EXPECT_EQ(list.SelectedKeys(), QStringList{QStringLiteral("L6")});
    EXPECT_EQ(tab.details()->Value(0), QStringLiteral("Bees"));
    list.SelectKey(QStringLiteral("L2"));

    // The selected list deleted elsewhere: no row is selected and the details say so.
    world.database().Execute(QStringLiteral("DELETE FROM TAVO9_LISTS WHERE LISTID = 'L2'"));
    tab.Refresh();
    EXPECT_TRUE(list.SelectedKeys().isEmpty());
    EXPECT_EQ(tab.details()->Value(0), Text(world, gui::Text::Missing));

    // With nothing selected, a list made since the last refresh is selected: the user goes on with it.
    world.AddList({QStringLiteral("L4"), QStringLiteral("Dogs")});
    tab.Refresh();
    EXPECT_EQ(list.SelectedKeys(), QStringList{QStringLiteral("L4")});
    EXPECT_EQ(tab.details()->Value(0), QStringLiteral("Dogs"));
}

TEST(ListsTab, RefreshFillsTheOtherTabsFiltersFromTheChainAndThenRefreshesTheStatistics)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    gui::ListsTab tab(*world.state, nullptr);
    int statsRefreshes = 0, filterRefills = 0;
    world.state->AddListsListener([&] { ++filterRefills; });
    world.state->SetRefresher(gui::View::Stats, [&] {
        EXPECT_EQ(filterRefills, statsRefreshes + 1) << "the filters are filled before the statistics";
        ++statsRefreshes;
    });
    tab.Refresh();
    EXPECT_EQ(statsRefreshes, 1);
    EXPECT_EQ(world.state->lists.records().size(), 1u);
}

TEST(ListDetails, LinesOfListsThatAreNotTheOrdinaryCase)
{
    TabWorld world;
    const auto& texts = world.state->texts;
    storage::CListRecord list;
    list.main.name = QStringLiteral("Birds");
    list.main.active = 1;
    list.main.adminAddress = QStringLiteral("admin@example.org");
    list.subscribeKeyword = QStringLiteral("join");
    list.pop.server = QStringLiteral("mail.example.org");

    struct Case
    {
        const char* what;
        std::function<void(storage::CListRecord&)> change;
        int row;
        QString expected;
    };
    const Case cases[] = {
        {"active, forwarding", [](auto&) {}, 8,
         texts.Format(gui::Text::ForwardOtherMail, {list.main.adminAddress})},
        {"an empty keyword", [](auto&) {}, 9,
         QStringLiteral("Single <join & %1>").arg(texts[gui::Text::NoKeyword])},
        {"inactive", [](auto& l) { l.main.active = 0; }, 8, texts[gui::Text::ListInactive]},
        {"inactive keywords", [](auto& l) { l.main.active = 0; }, 9, texts[gui::Text::NoKeyword]},
        {"IMAP, even inactive",
         [](auto& l) {
             l.main.active = 0;
             storage::SetMailboxFlags(l.pop, 2);
         },
         8, texts[gui::Text::ImapMailbox]},
        {"linked with three fields",
         [](auto& l) {
             l.ext.kind = 1;
             l.ext.fieldCount = 3;
             l.ext.connectString = QStringLiteral("DSN=members;UID=lists;PWD=secret");
         },
         4,
         texts.Format(gui::Text::LinkedMemberTable,
                      {QStringLiteral("4"), QStringLiteral("DSN=members;UID=lists;PWD=***")})},
        {"no mailbox", [](auto& l) { l.pop.server.clear(); }, 7, texts[gui::Text::NoMailbox]},
    };
    for (const Case& c : cases) {
        storage::CListRecord changed = list;
        c.change(changed);
        EXPECT_EQ(gui::ListDetailRows(changed, texts).at(c.row), c.expected) << c.what;
    }
}

} // namespace calvetta::testing
