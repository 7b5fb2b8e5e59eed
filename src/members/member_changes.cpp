#include "members/member_changes.h"

#include "platform/clock.h"
#include "storage/member_address.h"
#include "storage/member_table.h"

namespace calvetta::members {

namespace {

constexpr int kMemberTableFields = 15;

void WriteMember(storage::Database& row, const QString& address, const MemberInput& member)
{
    row.TAVO_EMAIL = address;
    row.TAVO_STATUS = static_cast<std::int32_t>(member.status);
    row.TAVO_DATE = Clock::NowSeconds();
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
        WriteMember(row, address, member);
        row.TAVO_RCVD = 0;
        row.Update();
        return {ChangeResult::Done, address};
    });
}

ChangeOutcome ChangeMember(db::Connection& database, const QString& table, const QString& address,
                           const MemberInput& member)
{
    const QString changed = AcceptedAddress(member.address);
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
        WriteMember(row, changed, member);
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
