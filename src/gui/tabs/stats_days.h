// The days that the statistics tab shows, the rows of those days, and the synchronisation log that a
// row stands for.
#pragma once

#include "platform/database/connection.h"
#include "storage/records.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <QDate>

namespace calvetta::gui {

// The days of each entry of the range choice; any other entry counts as no day at all.
int RangeDays(int rangeIndex);

// From 00:00:00 of the first day to 23:59:59 of `day`, in seconds since 1970, local time. With no day
// the start lies one second after the end.
struct DayRange
{
    std::int64_t start = 0, end = 0;
};
DayRange RangeEndingOn(const QDate& day, int rangeIndex);

// The statistics rows of the range, newest first, of one list or of all (empty `listId`). Empty when the
// table cannot be read.
std::vector<storage::StatRow> ReadStatRows(db::Connection& database, const QString& listId,
                                           const DayRange& range);

// A row's key: LISTID, "-" and the day as yyyyMMdd, the base name of that day's synchronisation log.
QString StatKey(const storage::StatRow& row);

struct SyncLog
{
    QString listId;
    QString dayText; // month/day/year, the caption of the box that says the log is missing
};
// Nullopt for a key without "-".
std::optional<SyncLog> SyncLogOf(const QString& key);

} // namespace calvetta::gui
