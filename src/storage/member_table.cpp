// The member-table operations. Each catches the database errors of its own statements and reports
// them as false; the address is bound, so any address, quotes and all, is an ordinary member.
#include "storage/member_table.h"

#include "platform/clock.h"

#include <algorithm>

namespace calvetta::storage {

namespace {

constexpr int kCustomFields = 15;
constexpr int kNoTable = -1;

} // namespace

bool Database::CreateTable(db::Connection& connection, const QString& table, QString* refusal)
{
    const TableDef<MemberRow>& definition = MemberRow::Table();
    return storage::CreateTable(connection, table, definition.layout, ColumnSpecs(definition), refusal);
}

bool Database::OpenTable(const QString& table)
{
    setTableName(table);
    return Open();
}

bool Database::OpenOnMember(const QString& table, const QString& address)
{
    m_filter = Filter::Equals(QStringLiteral("TAVO_EMAIL"), address.toLower());
    return OpenTable(table);
}

bool Database::ChangeMember(const QString& table, const QString& address, const std::function<bool()>& change)
{
    if (!OpenOnMember(table, address))
        return false;
    bool changed = false;
    try {
        changed = change();
    } catch (const db::DatabaseError&) {
        changed = false;
    }
    Close();
    return changed;
}

bool Database::WriteStatus(MemberStatus status)
{
    TAVO_STATUS = static_cast<std::int32_t>(status);
    TAVO_DATE = Clock::NowSeconds();
    return Update();
}

bool Database::SetMemberStatus(const QString& table, const QString& address, MemberStatus status,
                               int received)
{
    return ChangeMember(table, address, [&] {
        if (IsEOF()) {
            AddNew();
            TAVO_RCVD = received;
            TAVO_EMAIL = address.toLower();
        } else if (TAVO_STATUS == static_cast<std::int32_t>(status)) {
            return false;
        } else {
            Edit();
        }
        return WriteStatus(status);
    });
}

bool Database::UpdateMemberStatus(const QString& table, const QString& address, MemberStatus status)
{
    return ChangeMember(table, address, [&] {
        if (IsEOF())
            return false;
        Edit();
        return WriteStatus(status);
    });
}

bool Database::DeleteMember(const QString& table, const QString& address)
{
    return ChangeMember(table, address, [&] {
        if (IsEOF())
            return false;
        Delete();
        return true;
    });
}

bool Database::FindMember(const QString& table, const QString& address)
{
    if (!OpenOnMember(table, address))
        return false;
    if (IsEOF()) {
        Close();
        return false;
    }
    return true;
}

bool Database::GetMemberStatus(const QString& table, const QString& address, int& status)
{
    if (!OpenOnMember(table, address)) {
        status = kNoTable;
        return false;
    }
    const bool found = !IsEOF();
    if (found)
        status = TAVO_STATUS;
    Close();
    return found;
}

bool Database::IncrementReceived()
{
    try {
        const std::int32_t received = TAVO_RCVD + 1;
        Edit();
        TAVO_RCVD = received;
        return Update();
    } catch (const db::DatabaseError&) {
        return false;
    }
}

bool Database::GetCustomFields(QStringList& fields, int count) const
{
    if (!IsOpen() || IsEOF())
        return false;
    for (int index = 0; index < std::min(count, kCustomFields); ++index)
        fields << CustomField(index);
    return true;
}

QString FormatIsoDate(int day, int month, int year)
{
    return QString::asprintf("%.4d-%.2d-%.2d", year, month, day);
}

QString RewriteForMemberTable(const QString& condition, const QStringList& fieldNames)
{
    QString rewritten = condition;
    for (int i = 0; i < fieldNames.size(); ++i)
        rewritten.replace(QLatin1Char('[') + fieldNames[i] + QLatin1Char(']'),
                          QStringLiteral("[TAVO_F%1]").arg(i));
    rewritten.replace(QStringLiteral("[EMAIL]"), QStringLiteral("[TAVO_EMAIL]"));
    return rewritten;
}

} // namespace calvetta::storage
