// Each page is read by its key: "the keys after the last one read, in order, so many of them". No
// statement stays open between pages, and each page is read in a read-only transaction of its own.
#include "service/mailing/recipient_source.h"

#include "storage/list_record.h"
#include "storage/records.h"

#include <QSet>

namespace calvetta::service {

namespace {

constexpr int kActive = static_cast<int>(storage::MemberStatus::Active);
constexpr std::int32_t kOutsideTable = 1; // EXTTYPE

QString Name(const db::Connection& connection, const QString& name)
{
    return connection.Quote(name);
}

// "AND <condition>" for a condition that is there.
QString ConditionTerm(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition;
}

// The page after `after` of a query whose first column is its key and whose last is the address;
// `after` moves to the last key read.
QStringList ReadPage(db::Connection& connection, const QString& sql, db::Values values, QVariant& after)
{
    values.push_back(after);
    values.push_back(kRecipientPage);
    QStringList addresses;
    db::Transaction transaction(connection, db::TransactionKind::ReadOnly);
    connection.Query(sql, values, [&](const db::Row& row) {
        after = row.front();
        addresses << db::ToText(row.back());
        return true;
    });
    transaction.Commit();
    return addresses;
}

// Before the first page, every key is after the empty text; a null text would compare with none.
QVariant FirstTextKey()
{
    return QStringLiteral("");
}

} // namespace

bool IsLinkedList(const storage::CListRecord& list)
{
    return list.ext.kind == kOutsideTable;
}

MemberTableSource::MemberTableSource(db::Connection& database, QString memberTable, QString condition)
    : m_database(database)
{
    // An embedded member table is read in the order in which it is stored: in the order of the
    // addresses, every row would cost a seek of its own, and a million of them most of the preparation.
    // The job table puts the addresses in order, whatever order they come in.
    const bool stored = database.dialect().name() == QStringLiteral("SQLite");
    const QString email = Name(database, QStringLiteral("TAVO_EMAIL"));
    const QString key = stored ? QStringLiteral("rowid") : email;
    m_sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?%5 AND %1 > ? ORDER BY %1 LIMIT ?")
                .arg(key, email, Name(database, memberTable), Name(database, QStringLiteral("TAVO_STATUS")),
                     ConditionTerm(condition));
    m_after = stored ? QVariant(qint64{0}) : FirstTextKey();
}

QStringList MemberTableSource::NextPage()
{
    QStringList addresses = ReadPage(m_database, m_sql, {kActive}, m_after);
    for (QString& address : addresses)
        address = address.trimmed();
    return addresses;
}

LinkedSource::LinkedSource(db::Connection& outside, const LinkedTable& linked, db::Connection& database,
                           QString memberTable)
    : m_outside(outside), m_after(FirstTextKey()), m_database(database)
{
    const QString email = Name(outside, linked.emailColumn);
    m_sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL%3 AND %1 > ? ORDER BY %1 LIMIT ?")
                .arg(email, Name(outside, linked.table), ConditionTerm(linked.condition));

    // One statement with a fixed number of places serves every page; a short page fills the rest with
    // the empty address, which no member has.
    QStringList places;
    for (int i = 0; i < kRecipientPage; ++i)
        places << QStringLiteral("?");
    const QString memberEmail = Name(database, QStringLiteral("TAVO_EMAIL"));
    m_inactiveSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> ? AND %1 IN (%4)")
                        .arg(memberEmail, Name(database, memberTable),
                             Name(database, QStringLiteral("TAVO_STATUS")), places.join(QLatin1Char(',')));
}

bool LinkedSource::IsUsableAddress(const QString& address)
{
    if (address.isEmpty())
        return false;
    for (const QChar c : address)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char(';') || c == QLatin1Char(','))
            return false;
    return true;
}

QStringList LinkedSource::NextPage()
{
    // A page may hold no usable address at all and still not be the last.
    for (;;) {
        const QStringList read = ReadPage(m_outside, m_sql, {}, m_after);
        if (read.isEmpty())
            return {};
        QStringList usable;
        for (const QString& value : read)
            if (const QString address = value.trimmed(); IsUsableAddress(address))
                usable << address;
        if (QStringList admitted = WithoutInactiveMembers(usable); !admitted.isEmpty())
            return admitted;
    }
}

QStringList LinkedSource::WithoutInactiveMembers(const QStringList& addresses)
{
    if (addresses.isEmpty())
        return {};
    db::Values values{kActive};
    for (int i = 0; i < kRecipientPage; ++i)
        values.push_back(i < addresses.size() ? addresses[i].toLower() : QString());
    QSet<QString> inactive;
    m_database.Query(m_inactiveSql, values, [&](const db::Row& row) {
        inactive.insert(db::ToText(row.front()).toLower());
        return true;
    });
    QStringList admitted;
    for (const QString& address : addresses)
        if (!inactive.contains(address.toLower()))
            admitted << address;
    return admitted;
}

bool CopyRecipients(RecipientSource& source, const storage::CStringArrayFile& blacklist,
                    JobDatabase::Filler& job, const std::function<bool()>& stopRequested, int& blacklisted)
{
    for (;;) {
        if (stopRequested())
            return false;
        const QStringList page = source.NextPage();
        if (page.isEmpty())
            return true;
        for (const QString& address : page) {
            if (address.isEmpty() || address.size() > kJobAddressWidth)
                continue;
            // The blacklist is lower-cased, so the address meets it in lower case too: capitals do not
            // get a blacklisted address through.
            if (blacklist.MatchesAny(address.toLower())) {
                ++blacklisted;
                continue;
            }
            job.Add(address);
        }
    }
}

} // namespace calvetta::service
