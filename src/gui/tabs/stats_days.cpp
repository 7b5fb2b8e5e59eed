#include "gui/tabs/stats_days.h"

#include "storage/recordsets.h"

#include <QDateTime>

namespace calvetta::gui {

namespace {

constexpr int kRangeDays[] = {1, 5, 10, 20, 30, 50, 100, 150, 200, 300};
constexpr std::int64_t kDay = 86400;

} // namespace

int RangeDays(int rangeIndex)
{
    if (rangeIndex < 0 || rangeIndex >= static_cast<int>(std::size(kRangeDays)))
        return 0;
    return kRangeDays[rangeIndex];
}

DayRange RangeEndingOn(const QDate& day, int rangeIndex)
{
    DayRange range;
    range.end = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
    range.start = range.end - ((RangeDays(rangeIndex) - 1) * kDay + (kDay - 1));
    return range;
}

std::vector<storage::StatRow> ReadStatRows(db::Connection& database, const QString& listId,
                                           const DayRange& range)
{
    std::vector<storage::StatRow> rows;
    storage::ASTATDB table(database);
    if (!listId.isEmpty())
        table.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), listId);
    table.m_sort = {QStringLiteral("STATDATE"), true};
    if (!table.OpenTable())
        return rows;
    try {
        for (; !table.IsEOF(); table.MoveNext()) {
            if (table.STATDATE > range.end)
                continue;
            // Newest first: no later row can fall in the range.
            if (table.STATDATE < range.start)
                break;
            rows.push_back(static_cast<const storage::StatRow&>(table));
        }
    } catch (const db::DatabaseError&) {
        // What was read so far is shown; the tab has no place for a message.
    }
    return rows;
}

QString StatKey(const storage::StatRow& row)
{
    return row.LISTID + QLatin1Char('-') +
           QDateTime::fromSecsSinceEpoch(row.STATDATE).toString(QStringLiteral("yyyyMMdd"));
}

std::optional<SyncLog> SyncLogOf(const QString& key)
{
    // The day never holds a dash, so the last one ends the LISTID whatever that holds.
    const qsizetype dash = key.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const QString day = key.mid(dash + 1);
    return SyncLog{key.left(dash).trimmed(),
                   QStringLiteral("%1/%2/%3").arg(day.mid(4, 2), day.right(2), day.left(4))};
}

} // namespace calvetta::gui
