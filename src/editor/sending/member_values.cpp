#include "editor/sending/member_values.h"

#include "platform/identifier.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace calvetta::editor {

namespace {

constexpr std::int32_t kOutsideTable = 1; // EXTTYPE of a linked list
constexpr int kMemberTableFields = 15;    // TAVO_F0 to TAVO_F14

// The list's own values, in the order in which they are filled.
struct ListPlaceholder
{
    const char* placeholder;
    QString (*value)(const storage::CListRecord&);
};
const ListPlaceholder kListPlaceholders[] = {
    {"##SUPPORTEMAIL##", [](const storage::CListRecord& list) { return list.main.adminAddress; }},
    {"##LISTEMAIL##", [](const storage::CListRecord& list) { return list.main.address; }},
    {"##LISTNAME##", [](const storage::CListRecord& list) { return list.main.name; }},
    {"##LIST##", [](const storage::CListRecord& list) { return list.main.name; }},
    {"##ADDTAG##", [](const storage::CListRecord& list) { return list.subscribeKeyword; }},
    {"##SUBSCRIBETAG##", [](const storage::CListRecord& list) { return list.subscribeKeyword; }},
    {"##REMOVETAG##", [](const storage::CListRecord& list) { return list.removeKeyword; }},
};

QString Bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

MemberSource::MemberSource(const storage::CListRecord& list, const QString& systemConnect)
    : m_linked(list.ext.kind == kOutsideTable)
{
    m_fieldNames = list.ext.fieldNames;
    if (m_linked) {
        m_connect = list.ext.connectString;
        m_table = list.ext.table;
        m_addressColumn = list.ext.emailColumn;
    } else {
        m_connect = systemConnect;
        m_table = list.memberTable;
        m_addressColumn = QStringLiteral("TAVO_EMAIL");
        m_fieldNames = m_fieldNames.mid(0, kMemberTableFields);
    }
}

std::unique_ptr<db::Connection> MemberSource::Open() const
{
    return m_linked ? db::Connection::OpenLinked(m_connect, m_table) : db::Connection::Open(m_connect);
}

std::optional<QString> MemberSource::AddressAt(db::Connection& members, int position) const
{
    if (position < 1)
        return std::nullopt;
    const QString column = members.Quote(m_addressColumn);
    const QString query = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 ASC")
                              .arg(column, members.Quote(m_table));
    // Read up to the position and no further: a list may hold a million members.
    int row = 0;
    std::optional<QString> address;
    members.Query(query, {}, [&](const db::Row& values) {
        if (++row < position)
            return true;
        address = db::ToText(values.at(0));
        return false;
    });
    return address;
}

std::optional<QStringList> MemberSource::ValuesOf(db::Connection& members, const QString& address) const
{
    QStringList columns;
    for (int i = 0; i < m_fieldNames.size(); ++i)
        columns << members.Quote(m_linked ? m_fieldNames[i] : QStringLiteral("TAVO_F%1").arg(i));
    // A list without fields still has to show that the member is there.
    if (columns.isEmpty())
        columns << members.Quote(m_addressColumn);
    const QString query =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(columns.join(QLatin1Char(',')), members.Quote(m_table), members.Quote(m_addressColumn));
    // The member table holds its addresses in lower case.
    const QString key = m_linked ? address : address.toLower();
    // A member without a row reads as one whose fields are all empty: the message is still filled.
    QStringList values(m_fieldNames.size());
    members.Query(query, {key}, [&](const db::Row& row) {
        for (int i = 0; i < m_fieldNames.size(); ++i)
            values[i] = db::ToText(row.at(i)).trimmed();
        return false;
    });
    return values;
}

QString ExpandPlaceholders(const QString& text, const MemberValues& member, const storage::CListRecord& list)
{
    const bool linked = list.ext.kind == kOutsideTable;
    QString result = text;
    if (linked)
        result.replace(Bracketed(list.ext.emailColumn), member.address);
    result.replace(QStringLiteral("[EMAIL]"), member.address);
    // Values that could not be read count as none: a list without fields is still filled in whole.
    const QStringList values = member.values.value_or(QStringList());
    if (values.size() != list.ext.fieldNames.mid(0, linked ? -1 : kMemberTableFields).size())
        return result;
    for (int i = 0; i < values.size(); ++i)
        result.replace(Bracketed(list.ext.fieldNames[i]), linked ? TrimPointZero(values[i]) : values[i]);
    for (const ListPlaceholder& entry : kListPlaceholders)
        result.replace(QLatin1String(entry.placeholder), entry.value(list));
    result.replace(QStringLiteral("##RID##"), MakeRid());
    return result;
}

QString MakeRid()
{
    return MakeRid(IntervalsSince1601(QDateTime::currentDateTime()));
}

QString MakeRid(std::uint64_t intervalsSince1601)
{
    const auto stamp = static_cast<quint32>(intervalsSince1601);
    const quint32 first = QRandomGenerator::global()->generate();
    const quint32 second = QRandomGenerator::global()->generate();
    return QStringLiteral("%1.%2%3").arg(QString::number(stamp, 16).toUpper(),
                                         QString::number(second, 16).toUpper(),
                                         QString::number(first, 16).toUpper());
}

QString TrimPointZero(const QString& value)
{
    if (value.size() < 3 || !value.endsWith(QLatin1String(".0")))
        return value;
    QString whole = value.left(value.size() - 2);
    for (const QChar c : whole)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return value;
    return whole;
}

} // namespace calvetta::editor
