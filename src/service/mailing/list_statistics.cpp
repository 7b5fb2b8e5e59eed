#include "service/mailing/list_statistics.h"

#include "platform/clock.h"
#include "platform/database/connection.h"
#include "storage/list_chain.h"
#include "storage/recordsets.h"

#include <map>

namespace calvetta::service {

namespace {

using storage::MemberStatus;

int Status(MemberStatus status)
{
    return static_cast<int>(status);
}

// The members of a table by status, in one query: a million members are counted without reading
// their keys. nullopt when the table cannot be read.
std::optional<std::map<int, int>> MembersByStatus(db::Connection& connection, const QString& table)
{
    std::map<int, int> counts;
    try {
        connection.Query(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1")
                             .arg(connection.Quote(QStringLiteral("TAVO_STATUS")), connection.Quote(table)),
                         {}, [&](const db::Row& row) {
                             counts[int(db::ToNumber(row[0]))] += int(db::ToNumber(row[1]));
                             return true;
                         });
    } catch (const db::DatabaseError&) {
        return std::nullopt;
    }
    return counts;
}

void FillMemberTableList(storage::ASTATDB& day, storage::CListRecord& list, const std::map<int, int>& counts,
                         const PassCounters& pass)
{
    const auto count = [&](MemberStatus status) {
        const auto found = counts.find(Status(status));
        return found == counts.end() ? 0 : found->second;
    };
    int total = 0;
    for (const auto& [status, members] : counts)
        total += members;
    day.STAT_TOTALALL = total;
    list.recipients = total;
    day.STAT_TOTALSUBS = count(MemberStatus::Active);
    day.STAT_TOTALREM = count(MemberStatus::Removed);
    day.STAT_TOTALRET = count(MemberStatus::Returned);
    // Members awaiting their confirmation are pending, whichever of the two statuses they carry.
    day.STAT_TOTALPEND = count(MemberStatus::AwaitingConfirmation) + count(MemberStatus::Pending);
    day.STAT_ADDED += pass.added;
    day.STAT_REMOVED += pass.removed;
    day.STAT_RETURNED += pass.returned;
    day.STAT_ADDPEND += pass.addPending;
}

// A linked list's member table holds only the addresses that left it or bounced; its members are
// counted in the outside table, whose count the list carries.
void FillLinkedList(storage::ASTATDB& day, const storage::CListRecord& list, const std::map<int, int>& counts,
                    const PassCounters& pass)
{
    const auto count = [&](MemberStatus status) {
        const auto found = counts.find(Status(status));
        return found == counts.end() ? 0 : found->second;
    };
    day.STAT_TOTALALL = list.recipients;
    day.STAT_TOTALSUBS = 0;
    day.STAT_TOTALREM = count(MemberStatus::Removed);
    day.STAT_TOTALRET = count(MemberStatus::Returned);
    day.STAT_TOTALPEND = 0;
    day.STAT_ADDED = 0;
    day.STAT_REMOVED += pass.removed;
    day.STAT_RETURNED += pass.returned;
    day.STAT_ADDPEND = 0;
}

} // namespace

bool SelectDate(storage::ASTATDB& stats, QDate day, const QString& listId)
{
    const QString statId = day.toString(QStringLiteral("yyyyMMdd")) + listId;
    stats.m_filter = storage::Filter::Equals(QStringLiteral("STATID"), statId);
    if (!stats.Open())
        return false;
    if (!stats.IsEOF())
        return true;
    try {
        stats.AddNew(); // every count 0
        stats.STATID = statId;
        stats.LISTID = listId;
        stats.STATDATE = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
        if (!stats.Update())
            return false;
    } catch (const db::DatabaseError&) {
        return false;
    }
    return stats.Requery() && !stats.IsEOF();
}

ListStatistics::ListStatistics(db::Connection& connection, Log log)
    : m_connection(connection), m_log(std::move(log))
{}

bool ListStatistics::SaveRecipientCounts(const storage::CListChain& chain)
{
    storage::ALISTDB lists(m_connection);
    if (!lists.OpenTable())
        return false;
    bool complete = true;
    for (const storage::CListRecord& list : chain.records()) {
        try {
            lists.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), list.main.identifier);
            if (!lists.Requery() || lists.IsEOF())
                continue;
            lists.Edit();
            lists.DBRECIPIS = list.recipients;
            lists.Update();
        } catch (const db::DatabaseError& error) {
            m_log(QStringLiteral("Error: SaveRecipientCounts: %1").arg(error.message()));
            complete = false;
        }
    }
    lists.Close();
    return complete;
}

bool ListStatistics::SAR_MakeStats(storage::CListRecord* list, const PassCounters& pass)
{
    if (!list)
        return false;
    storage::ASTATDB day(m_connection);
    if (!SelectDate(day, Clock::Now().date(), list->main.identifier)) {
        m_log(QStringLiteral("Error: SAR_MakeStats:db.SelectDate:Open"));
        return true;
    }
    // A member table that cannot be read leaves the day's row as the last pass filled it.
    const auto counts = MembersByStatus(m_connection, list->memberTable);
    if (!counts)
        return true;
    try {
        day.Edit();
        if (list->ext.kind == 0)
            FillMemberTableList(day, *list, *counts, pass);
        else
            FillLinkedList(day, *list, *counts, pass);
        day.Update();
    } catch (const db::DatabaseError& error) {
        m_log(QStringLiteral("Error: SAR_MakeStats: %1").arg(error.message()));
    }
    return true;
}

} // namespace calvetta::service
