#include "members/member_pages.h"

#include "platform/database/condition.h"
#include "storage/member_table.h"
#include "storage/records.h"

#include <QSet>

namespace calvetta::members {

namespace {

constexpr std::int32_t kOutsideTable = 1; // EXTTYPE of a linked list
constexpr int kMemberTableFields = 15;    // TAVO_F0 to TAVO_F14

const QString kAddressColumn = QStringLiteral("TAVO_EMAIL");
const QString kStatusColumn = QStringLiteral("TAVO_STATUS");
const QString kDateColumn = QStringLiteral("TAVO_DATE");

std::optional<storage::MemberStatus> StatusOfTab(ViewerTab tab)
{
    switch (tab) {
    case ViewerTab::All:
        return std::nullopt;
    case ViewerTab::Subscribed:
        return storage::MemberStatus::Active;
    case ViewerTab::Removed:
        return storage::MemberStatus::Removed;
    case ViewerTab::Returned:
        return storage::MemberStatus::Returned;
    }
    return std::nullopt;
}

// A read of someone else's database runs in a read-only transaction: a condition can never change it,
// whatever the database makes of stacked statements.
template <class Read> void ReadOutside(db::Connection& connection, bool outside, Read read)
{
    if (!outside) {
        read();
        return;
    }
    db::Transaction transaction(connection, db::TransactionKind::ReadOnly);
    read();
    transaction.Commit();
}

} // namespace

bool IsLinkedList(const storage::CListRecord& list)
{
    return list.ext.kind == kOutsideTable;
}

std::variant<MemberPages, MemberPages::Refusal> MemberPages::Make(const storage::CListRecord& list,
                                                                  ViewerTab tab, const QString& condition,
                                                                  db::Connection& database,
                                                                  db::Connection* outside)
{
    MemberPages pages;
    pages.m_linked = IsLinkedList(list);
    pages.m_database = &database;
    pages.m_memberTable = list.memberTable;
    pages.m_fieldNames =
        pages.m_linked ? list.ext.fieldNames : list.ext.fieldNames.mid(0, kMemberTableFields);
    const std::optional<storage::MemberStatus> status = StatusOfTab(tab);
    // A linked list keeps only those who left or bounced in its member table; everyone else is a row
    // of the outside table.
    const bool fromOutside = pages.m_linked && (tab == ViewerTab::All || tab == ViewerTab::Subscribed);
    Source& source = pages.m_source;
    if (fromOutside) {
        if (!outside)
            return Refusal{QStringLiteral("no outside database")};
        source.connection = outside;
        source.table = list.ext.table;
        source.addressColumn = list.ext.emailColumn;
        source.fieldColumns = pages.m_fieldNames;
        source.hasStatus = false;
        pages.m_onlyActive = tab == ViewerTab::Subscribed;
    } else {
        source.connection = &database;
        source.table = list.memberTable;
        source.addressColumn = kAddressColumn;
        if (!pages.m_linked)
            for (int i = 0; i < pages.m_fieldNames.size(); ++i)
                source.fieldColumns << QStringLiteral("TAVO_F%1").arg(i);
        if (status) {
            source.where = QStringLiteral(" AND %1 = ?").arg(database.Quote(kStatusColumn));
            source.values.push_back(qint64{static_cast<std::int32_t>(*status)});
        }
    }
    if (!condition.trimmed().isEmpty()) {
        // The condition speaks of the list's field names; a member table calls them TAVO_F<i>.
        const QString rewritten = fromOutside || pages.m_linked
                                      ? condition
                                      : storage::RewriteForMemberTable(condition, pages.m_fieldNames);
        const auto translated = db::TranslateCondition(rewritten, source.connection->dialect());
        if (const auto* error = std::get_if<db::ConditionError>(&translated))
            return Refusal{error->reason};
        source.where += QStringLiteral(" AND ") + std::get<QString>(translated);
    }
    return pages;
}

std::vector<MemberEntry> MemberPages::ReadPage(const std::optional<QString>& after, int count) const
{
    db::Connection& connection = *m_source.connection;
    const QString address = connection.Quote(m_source.addressColumn);
    QStringList columns{address};
    if (m_source.hasStatus)
        columns << connection.Quote(kStatusColumn) << connection.Quote(kDateColumn);
    for (const QString& column : m_source.fieldColumns)
        columns << connection.Quote(column);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL%4%5 ORDER BY %3 LIMIT ?")
            .arg(columns.join(QLatin1Char(',')), connection.Quote(m_source.table), address,
                 after ? QStringLiteral(" AND %1 > ?").arg(address) : QString(), m_source.where);
    db::Values values;
    if (after)
        values.push_back(*after);
    values.insert(values.end(), m_source.values.begin(), m_source.values.end());
    values.push_back(qint64{count});

    std::vector<MemberEntry> entries;
    ReadOutside(connection, m_source.connection != m_database, [&] {
        connection.Query(sql, values, [&](const db::Row& row) {
            MemberEntry entry;
            std::size_t column = 0;
            entry.address = db::ToText(row.at(column++));
            if (m_source.hasStatus) {
                entry.status = static_cast<std::int32_t>(db::ToNumber(row.at(column++)));
                entry.changed = db::ToSeconds(row.at(column++));
            }
            for (int i = 0; i < m_fieldNames.size(); ++i)
                entry.fields << (column < row.size() ? db::ToText(row.at(column++)) : QString());
            entries.push_back(std::move(entry));
            return true;
        });
    });
    return entries;
}

void MemberPages::MarkInsideStatus(std::vector<MemberEntry>& entries) const
{
    if (entries.empty())
        return;
    db::Connection& database = *m_database;
    QStringList places;
    db::Values values;
    for (const MemberEntry& entry : entries) {
        places << QStringLiteral("?");
        values.push_back(entry.address.trimmed().toLower());
    }
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                            .arg(database.Quote(kAddressColumn), database.Quote(kStatusColumn),
                                 database.Quote(m_memberTable), places.join(QLatin1Char(',')));
    QHash<QString, std::int32_t> inside;
    database.Query(sql, values, [&](const db::Row& row) {
        inside.insert(db::ToText(row.at(0)).toLower(), static_cast<std::int32_t>(db::ToNumber(row.at(1))));
        return true;
    });
    for (MemberEntry& entry : entries)
        entry.status = inside.value(entry.address.trimmed().toLower(), 0);
}

std::vector<MemberEntry> MemberPages::Page(const std::optional<QString>& after, int count) const
{
    if (!m_linked || m_source.hasStatus)
        return ReadPage(after, count);
    // Rows of the outside table, each with the status its member table gives it; the subscribed tab
    // reads on until its page is full of members who have not left.
    std::vector<MemberEntry> kept;
    std::optional<QString> key = after;
    for (;;) {
        std::vector<MemberEntry> read = ReadPage(key, count);
        const bool last = static_cast<int>(read.size()) < count;
        if (!read.empty())
            key = read.back().address;
        MarkInsideStatus(read);
        for (MemberEntry& entry : read)
            if (!m_onlyActive || entry.status == static_cast<std::int32_t>(storage::MemberStatus::Active))
                if (static_cast<int>(kept.size()) < count)
                    kept.push_back(std::move(entry));
        if (last || static_cast<int>(kept.size()) >= count)
            return kept;
    }
}

std::optional<qint64> MemberPages::Count() const
{
    if (m_onlyActive)
        return std::nullopt;
    db::Connection& connection = *m_source.connection;
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL%3")
            .arg(connection.Quote(m_source.table), connection.Quote(m_source.addressColumn), m_source.where);
    qint64 count = 0;
    ReadOutside(connection, m_source.connection != m_database,
                [&] { count = db::ToNumber(connection.QueryValue(sql, m_source.values)); });
    return count;
}

} // namespace calvetta::members
