// A member's values for the personalised preview and the test message: where a list keeps its members
// (its own member table in the system database, or a linked list's outside table), the members in
// address order, one member's custom field values, and the placeholders of a message filled with them
// and with the list's own values. No widgets: the windows call this, and so do the tests.
#pragma once

#include "platform/database/connection.h"
#include "storage/list_record.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::editor {

class MemberSource
{
public:
    // The members of `list`; `systemConnect` is DBLINK, where a list with its own member table keeps them.
    MemberSource(const storage::CListRecord& list, const QString& systemConnect);

    bool linked() const { return m_linked; }
    const QString& connectString() const { return m_connect; }
    const QString& addressColumn() const { return m_addressColumn; }

    // Opens the members' database. Throws db::DatabaseError.
    std::unique_ptr<db::Connection> Open() const;

    // The address of the member at `position` (from 1) in address order, members of every status, rows
    // without an address left out; nothing for position 0 or past the last member. Throws
    // db::DatabaseError.
    std::optional<QString> AddressAt(db::Connection& members, int position) const;

    // The member's custom field values, one per field name, in order and trimmed; all empty when the
    // member has no row. The address is bound, so any address can be looked up. Throws db::DatabaseError.
    std::optional<QStringList> ValuesOf(db::Connection& members, const QString& address) const;

private:
    bool m_linked = false;
    QString m_connect, m_table, m_addressColumn;
    QStringList m_fieldNames;
};

// A member's place in a message: the address, and the field values when they could be read (the field
// query ran).
struct MemberValues
{
    QString address;
    std::optional<QStringList> values;
};

// The text with the member's address, its field values and the list's values filled in, each
// placeholder everywhere and in exact case: "[EMAIL]" (and a linked list's "[address column]"), then,
// only when there is one value per field name (values not read count as none, so a list without
// fields always qualifies), "[field name]" per field (a linked list's whole numbers lose a ".0"),
// "##SUPPORTEMAIL##", "##LISTEMAIL##", "##LISTNAME##", "##LIST##", "##ADDTAG##", "##SUBSCRIBETAG##",
// "##REMOVETAG##" and "##RID##" (a fresh id per call).
QString ExpandPlaceholders(const QString& text, const MemberValues& member, const storage::CListRecord& list);

// A new unique id for "##RID##": the low 32 bits of the local time counted in 100 ns steps since 1601,
// a point and two random words, in hexadecimal; the second form takes the moment.
QString MakeRid();
QString MakeRid(std::uint64_t intervalsSince1601);

// "1234.0" becomes "1234": spreadsheets hand whole numbers over that way. Anything else stays as it is.
QString TrimPointZero(const QString& value);

} // namespace calvetta::editor
