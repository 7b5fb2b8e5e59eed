// What the member viewer shows of a list, read a page at a time in address order: a list's own member
// table, or a linked list's outside table beside the member table that keeps those of its members who
// left or whose mail came back. A page is one finished statement that starts after the last address of
// the page before, so that a list of a million members opens at once and holds no cursor open.
#pragma once

#include "platform/database/connection.h"
#include "storage/list_record.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::members {

// The tabs of the viewer, numbered as the command line names them.
enum class ViewerTab
{
    All = 0,
    Subscribed = 1,
    Removed = 2,
    Returned = 3,
};

struct MemberEntry
{
    QString address;
    std::int32_t status = 0;  // storage::MemberStatus
    std::int64_t changed = 0; // when the status was last set; 0 for a row of an outside table
    QStringList fields;       // one value per field name of the list
};

// True for a list whose members are the rows of another database.
bool IsLinkedList(const storage::CListRecord& list);

class MemberPages
{
public:
    struct Refusal
    {
        QString reason;
    };

    // The members of `list` that `tab` and `condition` (a subset condition in the list's field names,
    // empty for all) select. `database` holds the list's member table; `outside` is a linked list's own
    // database (null for a regular list). The condition is checked here and refused with the reason.
    static std::variant<MemberPages, Refusal> Make(const storage::CListRecord& list, ViewerTab tab,
                                                   const QString& condition, db::Connection& database,
                                                   db::Connection* outside);

    // A linked list's members are changed where they are kept, never here.
    bool readOnly() const { return m_linked; }
    const QStringList& fieldNames() const { return m_fieldNames; }

    // At most `count` members after the address `after` (from the first for nothing). Fewer than `count`
    // only at the end. Throws db::DatabaseError.
    std::vector<MemberEntry> Page(const std::optional<QString>& after, int count) const;

    // How many members the tab shows; nothing where only reading them all would tell (the subscribed
    // members of a linked list). Throws db::DatabaseError.
    std::optional<qint64> Count() const;

private:
    struct Source
    {
        db::Connection* connection = nullptr;
        QString table, addressColumn;
        QStringList fieldColumns; // empty for the member table of a linked list
        QString where;            // the status and the condition, "" or starting " AND "
        db::Values values;        // bound in `where`
        bool hasStatus = true;    // the rows carry TAVO_STATUS and TAVO_DATE
    };

    MemberPages() = default;
    std::vector<MemberEntry> ReadPage(const std::optional<QString>& after, int count) const;
    // The statuses that the linked list's member table holds for the addresses, lower-cased.
    void MarkInsideStatus(std::vector<MemberEntry>& entries) const;

    bool m_linked = false;
    bool m_onlyActive = false; // a linked list's subscribed tab: members that left are passed over
    QStringList m_fieldNames;
    Source m_source;
    db::Connection* m_database = nullptr;
    QString m_memberTable;
};

} // namespace calvetta::members
