// A list's member table and what the programs do with one member. Every operation lower-cases its
// copy of the address, so a table holds and is searched by lower-case addresses.
#pragma once

#include "storage/records.h"
#include "storage/recordset.h"

#include <functional>

#include <QStringList>

namespace calvetta::storage {

class Database : public Recordset<MemberRow>
{
public:
    explicit Database(db::Connection& connection) : Recordset(connection, MemberRow::Table()) {}

    // Creates the member table of a list, regular or linked; `refusal` takes the database's words when
    // it refuses.
    static bool CreateTable(db::Connection& connection, const QString& table, QString* refusal = nullptr);

    // Closes, then opens the table with the current filter; false when it cannot be read.
    bool OpenTable(const QString& table);

    // Adds the member or changes its status, stamping TAVO_DATE; a new row gets `received` as its count.
    // False when the table does not open, the member has that status already, or the update fails.
    bool SetMemberStatus(const QString& table, const QString& address, MemberStatus status, int received);

    // Changes the status of an existing member (also to the same value); never adds one.
    bool UpdateMemberStatus(const QString& table, const QString& address, MemberStatus status);

    bool DeleteMember(const QString& table, const QString& address);

    // Leaves the recordset open on the member's row when found, for IncrementReceived and GetCustomFields.
    bool FindMember(const QString& table, const QString& address);

    // True with the member's status; false when not found (status untouched), or with -1 when the
    // table does not open.
    bool GetMemberStatus(const QString& table, const QString& address, int& status);

    // Adds one to TAVO_RCVD of the current row.
    bool IncrementReceived();

    // Appends TAVO_F0 ... of the current row, `count` of them but at most 15.
    bool GetCustomFields(QStringList& fields, int count) const;

private:
    bool OpenOnMember(const QString& table, const QString& address);
    // Opens the table on the member, runs `change` and closes it again; a database error gives false.
    bool ChangeMember(const QString& table, const QString& address, const std::function<bool()>& change);
    // Sets the status of the row being added or edited, stamps the time and updates.
    bool WriteStatus(MemberStatus status);
};

// A mailing's condition for the member table: [<name of custom field i>] becomes [TAVO_F<i>] and
// [EMAIL] becomes [TAVO_EMAIL], in exact case, for the list's field names.
QString RewriteForMemberTable(const QString& condition, const QStringList& fieldNames);

// "yyyy-mm-dd", as suppression rows carry dates.
QString FormatIsoDate(int day, int month, int year);

} // namespace calvetta::storage
