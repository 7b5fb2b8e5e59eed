#include "members/member_changes.h"

#include "platform/clock.h"
#include "storage/member_address.h"
#include "storage/member_table.h"

namespace calvetta::members {

namespace {

constexpr int kMemberTableFields = 15;

// TAVO_DATE is the day of the last change of status, as the service keeps it: a new member gets one,
// and a change of only the address or fields leaves it.
void WriteMember(storage::Database& row, const QString& address, const MemberInput& member, bool added)
{
    const auto status = static_cast<std::int32_t>(member.status);
    if (added || row.TAVO_STATUS != status)
        row.TAVO_DATE = Clock::NowSeconds();
    row.TAVO_EMAIL = address;
    row.TAVO_STATUS = status;
    for (int i = 0; i < kMemberTableFields; ++i)
        row.CustomField(i) = i < member.fields.size() ? member.fields[i] : QString();
}

bool Exists(db::Connection& database, const QString& table, const QString& address)
{
    storage::Database members(database);
    return members.FindMember(table, address);
}

template <class Change> ChangeOutcome Guarded(Change change)
{
    try {
        return change();
    } catch (const db::DatabaseError& error) {
        return {ChangeResult::Refused, error.message()};
    }
}

} // namespace

QString AcceptedAddress(const QString& typed)
{
    const QString address = storage::ExtractAddress(typed);
    // Received mail may carry such a run, and the service reads what it can of it; typed or imported,
    // a comma or a second "@" means two addresses run together, or a slip of the keyboard.
    if (address.contains(QLatin1Char(',')) || address.count(QLatin1Char('@')) != 1)
        return {};
    return address == typed.trimmed().toLower() ? address : QString();
}

ChangeOutcome AddMember(db::Connection& database, const QString& table, const MemberInput& member)
{
    const QString address = AcceptedAddress(member.address);
    if (address.isEmpty())
        return {ChangeResult::BadAddress, member.address.trimmed()};
    return Guarded([&]() -> ChangeOutcome {
        if (Exists(database, table, address))
            return {ChangeResult::AddressTaken, address};
        storage::Database row(database);
        row.m_filter = storage::Filter::Equals(QStringLiteral("TAVO_EMAIL"), address);
        if (!row.OpenTable(table))
            return {ChangeResult::Refused, table};
        row.AddNew();
        WriteMember(row, address, member, true);
        row.TAVO_RCVD = 0;
        row.Update();
        return {ChangeResult::Done, address};
    });
}

ChangeOutcome ChangeMember(db::Connection& database, const QString& table, const QString& address,
                           const MemberInput& member)
{
    // A member that the service stored with an address the viewer would refuse keeps it through a change
    // of its status or fields.
    const bool kept = member.address.trimmed().toLower() == address.toLower();
    const QString changed = kept ? address.toLower() : AcceptedAddress(member.address);
    if (changed.isEmpty())
        return {ChangeResult::BadAddress, member.address.trimmed()};
    return Guarded([&]() -> ChangeOutcome {
        if (changed != address.toLower() && Exists(database, table, changed))
            return {ChangeResult::AddressTaken, changed};
        storage::Database row(database);
        if (!row.FindMember(table, address))
            return {ChangeResult::NotFound, address};
        row.Edit();
        const std::int32_t received = row.TAVO_RCVD;
        WriteMember(row, changed, member, false);
        row.TAVO_RCVD = received;
        row.Update();
        return {ChangeResult::Done, changed};
    });
}

ChangeOutcome DeleteMember(db::Connection& database, const QString& table, const QString& address)
{
    return Guarded([&]() -> ChangeOutcome {
        storage::Database row(database);
        return row.DeleteMember(table, address) ? ChangeOutcome{ChangeResult::Done, address}
                                                : ChangeOutcome{ChangeResult::NotFound, address};
    });
}

} // namespace calvetta::members
