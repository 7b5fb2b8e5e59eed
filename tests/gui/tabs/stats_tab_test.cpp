// The statistics tab: the rows of the chosen days only, and the synchronisation log that a row opens.
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/stats_days.h"
#include "gui/tabs/stats_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>

namespace calvetta::testing {

namespace {

const QDate kDay(2025, 6, 10);

QDateTime At(int daysBefore, int hour = 0)
{
    return QDateTime(kDay.addDays(-daysBefore), QTime(hour, 0));
}

QStringList Rows(gui::RowList& list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        rows << list.topLevelItem(i)->text(0) + QLatin1Char(' ') + list.topLevelItem(i)->text(1);
    rows.sort();
    return rows;
}

} // namespace

TEST(StatsTab, ShowsTheRowsOfTheChosenDaysOnly)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    world.AddStat({QStringLiteral("L1"), At(-1), 1});  // the day after
    world.AddStat({QStringLiteral("L1"), At(0), 2});   // the day itself
    world.AddStat({QStringLiteral("GONE"), At(0), 3}); // of a deleted list
    world.AddStat({QStringLiteral("L1"), At(1), 4});   // the day before
    world.AddStat({QStringLiteral("L1"), At(5), 5});   // six days back
    gui::ListsTab lists(*world.state, nullptr);
    gui::StatsTab stats(*world.state, nullptr);
    stats.calendar()->setSelectedDate(kDay);
    lists.Refresh();

    gui::RowList& list = *stats.mainList();
    stats.rangeChoice()->setCurrentIndex(0);
    EXPECT_EQ(Rows(list),
              (QStringList{QStringLiteral("2025-06-10 Birds"), QStringLiteral("2025-06-10 GONE")}));

    stats.rangeChoice()->setCurrentIndex(1); // five days: the sixth day back is not among them
    EXPECT_EQ(list.topLevelItemCount(), 3);

    stats.listFilter()->setCurrentIndex(1);
    stats.rangeChoice()->setCurrentIndex(2);
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("2025-06-05 Birds"), QStringLiteral("2025-06-09 Birds"),
                                       QStringLiteral("2025-06-10 Birds")}));

    const gui::DayRange none = gui::RangeEndingOn(kDay, 10);
    EXPECT_EQ(none.start, none.end + 1) << "a range of no days holds no second";
}

TEST(StatsTab, ShowDetailsOpensTheListsLogOfThatDayOrSaysThereIsNone)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    world.AddStat({QStringLiteral("L1"), At(0), 2});
    world.RecordPrograms({QStringLiteral("show-log")});
    world.state->texts.Set(static_cast<int>(gui::Text::ShowSyncLogCommand),
                           world.state->programFolder() + QStringLiteral("show-log %s %s %s %s %s"));
    gui::ListsTab lists(*world.state, nullptr);
    gui::StatsTab stats(*world.state, nullptr);
    stats.calendar()->setSelectedDate(kDay);
    lists.Refresh();
    world.commands->Run(gui::Command::ShowDetails);
    EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::NoStatsRowSelected]);

    stats.mainList()->SelectKey(QStringLiteral("L1-20250610"));
    world.commands->Run(gui::Command::ShowDetails);
    EXPECT_EQ(world.dialogs.shown.back().caption, QStringLiteral("06/10/2025"));
    EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::NoSyncLog]);

    WriteBytes(world.Data(QStringLiteral("sync/L1-20250610.txt")), QByteArray("log"));
    world.commands->Run(gui::Command::ShowDetails);
    EXPECT_EQ(world.ArgumentsOf(QStringLiteral("show-log")),
              (QStringList{world.state->programFolder(), world.Data(), QStringLiteral("L1-20250610"),
                           QStringLiteral("06/10/2025"), QStringLiteral("Birds")}));
}

TEST(StatsTab, TheShippedLogCommandNamesTheLogFile)
{
    TabWorld world;
    const QString command = world.state->texts[gui::Text::ShowSyncLogCommand];
    const QString line = storage::FormatText(
        command, {QStringLiteral("/opt/prog/"), QStringLiteral("/srv/my data/"),
                  QStringLiteral("L1-20250610"), QStringLiteral("06/10/2025"), QStringLiteral("Birds")});
    EXPECT_TRUE(line.endsWith(QStringLiteral(" /srv/my data/sync/L1-20250610.txt"))) << line.toStdString();
}

} // namespace calvetta::testing
