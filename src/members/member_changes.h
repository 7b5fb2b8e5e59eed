// One member of a list's own member table added, changed or deleted by hand. The address is judged and
// lower-cased as the service judges the addresses it stores, and a change never lets two rows share one.
#pragma once

#include "platform/database/connection.h"
#include "storage/records.h"

#include <QString>
#include <QStringList>

namespace calvetta::members {

struct MemberInput
{
    QString address; // as typed
    storage::MemberStatus status = storage::MemberStatus::Active;
    QStringList fields; // values of the list's fields in order, at most 15
};

enum class ChangeResult
{
    Done,
    BadAddress,   // not an address that a member table can hold
    AddressTaken, // another member has it
    NotFound,     // the member is gone meanwhile
    Refused,      // the database refused; the detail has its words
};

struct ChangeOutcome
{
    ChangeResult result = ChangeResult::Done;
    QString detail; // the address as stored, or the database's words
};

// The address as a member table stores it, or empty when the text is not one address alone: a name or a
// second address beside it (after a comma, say, or a second "@") is a typing error, not something to
// guess from.
QString AcceptedAddress(const QString& typed);

ChangeOutcome AddMember(db::Connection& database, const QString& table, const MemberInput& member);
// Changes the member that has `address` to `member`, its address included.
ChangeOutcome ChangeMember(db::Connection& database, const QString& table, const QString& address,
                           const MemberInput& member);
ChangeOutcome DeleteMember(db::Connection& database, const QString& table, const QString& address);

} // namespace calvetta::members
