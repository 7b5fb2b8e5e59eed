// The parts of every tab: rows found by key however they are sorted, numbers sorted as numbers, and a
// refill that keeps the same items selected wherever they now stand.
#include "gui/gui_world.h"
#include "gui/tabs/tab_page.h"

#include <gtest/gtest.h>

namespace calvetta::testing {

TEST(RowList, RefillKeepsTheSelectedItemsAndSortsNumbersAsNumbers)
{
    GuiWorld world;
    gui::RowList list(*world.state,
                      {{gui::Text::ListsNameColumn, 3}, {gui::Text::ListsMembersColumn, 6, true}});
    list.BeginFill();
    list.AddRow(QStringLiteral("a"), {QStringLiteral("Alpha"), QStringLiteral("9")});
    list.AddRow(QStringLiteral("b"), {QStringLiteral("beta"), QStringLiteral("10")});
    list.EndFill();
    list.SelectKey(QStringLiteral("b"));

    list.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(gui::RowList::KeyOf(list.topLevelItem(0)), QStringLiteral("a")) << "9 comes before 10";

    list.BeginFill();
    list.AddRow(QStringLiteral("c"), {QStringLiteral("Gamma"), QStringLiteral("1")});
    list.AddRow(QStringLiteral("b"), {QStringLiteral("beta"), QStringLiteral("10")});
    list.AddRow(QStringLiteral("a"), {QStringLiteral("Alpha"), QStringLiteral("9")});
    list.EndFill();
    EXPECT_EQ(list.SelectedKeys(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(gui::RowList::KeyOf(list.topLevelItem(0)), QStringLiteral("c"));
}

} // namespace calvetta::testing
