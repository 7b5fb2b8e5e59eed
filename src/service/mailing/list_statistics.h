// The service's list statistics: each list's member count written back after a pass, and the day row
// of TAVO9_STAT that every pass fills for each list. A database error never ends the service: it is
// caught here and reported through the log.
#pragma once

#include <functional>

#include <QDate>
#include <QString>

namespace calvetta::db {
class Connection;
}
namespace calvetta::storage {
struct CListRecord;
class CListChain;
class ASTATDB;
} // namespace calvetta::storage

namespace calvetta::service {

// What one pass did to one list's members; the pass resets them before each list.
struct PassCounters
{
    int added = 0;
    int removed = 0;
    int returned = 0;
    int addPending = 0; // subscriptions that await confirmation
};

// Positions the recordset on the list's row of that day, creating it (all counts 0, STATDATE that day
// at midnight) when there is none. False when the table cannot be read or the row cannot be added.
bool SelectDate(storage::ASTATDB& stats, QDate day, const QString& listId);

class ListStatistics
{
public:
    using Log = std::function<void(const QString&)>;

    // The day row is that of the program's clock. `log` takes the service-log lines.
    ListStatistics(db::Connection& connection, Log log);

    // Writes every record's member count to the DBRECIPIS of its row. False when the lists table
    // cannot be read, or when a database error cut the writing short (logged).
    bool SaveRecipientCounts(const storage::CListChain& chain);

    // Fills the list's row of the day: the totals by member status (awaiting confirmation counted as
    // pending) and the pass counters added to the day's. A member-table list's count also becomes its
    // recipients field. False only without a list; every database trouble is logged and the pass goes
    // on.
    bool SAR_MakeStats(storage::CListRecord* list, const PassCounters& pass);

private:
    db::Connection& m_connection;
    Log m_log;
};

} // namespace calvetta::service
