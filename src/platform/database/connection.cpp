#include "platform/database/connection.h"

#include "platform/database/backends.h"
#include "platform/database/connect_string.h"

#include <QDateTime>
#include <QFileInfo>

namespace calvetta::db {

DatabaseError::DatabaseError(const QString& message, Cause cause)
    : std::runtime_error(message.toStdString()), m_cause(cause)
{}

std::unique_ptr<Connection> Connection::Open(const QString& connectString)
{
    const ConnectString parsed = ConnectString::Parse(connectString);
    if (parsed.IsEmbedded()) {
        const QString file = parsed.DatabaseFile();
        if (file.isEmpty())
            throw DatabaseError(QStringLiteral("The connect string names no database file (DBQ)."));
        if (!QFileInfo(file).isFile())
            throw DatabaseError(QStringLiteral("The database file %1 does not exist.").arg(file));
        return OpenSqlite(file, OpenMode::Existing);
    }
    return OpenOdbc(connectString);
}

std::unique_ptr<Connection> Connection::OpenLinked(const QString& connectString, const QString& table)
{
    const ConnectString parsed = ConnectString::Parse(connectString);
    if (IsAccessSource(parsed))
        return CopyAccessTable(parsed, table);
    return Open(connectString);
}

std::unique_ptr<Connection> Connection::OpenCatalog(const QString& connectString)
{
    const ConnectString parsed = ConnectString::Parse(connectString);
    if (IsAccessSource(parsed))
        return OpenOdbc(AccessDriverConnectString(parsed));
    return Open(connectString);
}

bool Connection::LeadsToAccessFile(const QString& connectString)
{
    return IsAccessSource(ConnectString::Parse(connectString));
}

std::unique_ptr<Connection> Connection::CreateEmbedded(const QString& file)
{
    if (QFileInfo::exists(file))
        throw DatabaseError(QStringLiteral("The database file %1 exists already.").arg(file));
    return OpenSqlite(file, OpenMode::Create);
}

std::vector<Row> Connection::QueryAll(const QString& sql, const Values& values)
{
    std::vector<Row> rows;
    Query(sql, values, [&](const Row& row) {
        rows.push_back(row);
        return true;
    });
    return rows;
}

QVariant Connection::QueryValue(const QString& sql, const Values& values)
{
    QVariant value;
    Query(sql, values, [&](const Row& row) {
        if (!row.empty())
            value = row.front();
        return false;
    });
    return value;
}

Transaction::Transaction(Connection& connection, TransactionKind kind) : m_connection(connection)
{
    m_connection.Begin(kind);
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_connection.Rollback();
    } catch (const DatabaseError&) {
        // The connection is gone; so is the transaction.
    }
}

QStringList Connection::TableNames(bool)
{
    throw DatabaseError(QStringLiteral("%1 cannot list its tables.").arg(dialect().name()));
}

QStringList Connection::ColumnNames(const QString&, Row&)
{
    throw DatabaseError(QStringLiteral("%1 cannot name the columns of a result.").arg(dialect().name()));
}

void Transaction::Commit()
{
    m_connection.Commit();
    m_open = false;
}

QString ToText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

qint64 ToNumber(const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : 0;
}

namespace {

// "yyyy-MM-dd HH:mm:ss" (or with a 'T') read digit by digit: the toolkit's format parser takes long enough
// to show when a tab reads thousands of rows.
QDateTime StoredTime(const QString& text)
{
    if (text.size() < 19)
        return {};
    bool ok = true;
    const auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const int digit = text[i].digitValue();
            ok = ok && digit >= 0;
            value = value * 10 + digit;
        }
        return value;
    };
    const bool separated = text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-') &&
                           (text[10] == QLatin1Char(' ') || text[10] == QLatin1Char('T')) &&
                           text[13] == QLatin1Char(':') && text[16] == QLatin1Char(':');
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!separated || !ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

std::int64_t ToSeconds(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toSecsSinceEpoch();
    const QString text = value.toString().trimmed();
    // Stored as local time, "yyyy-MM-dd HH:mm:ss"; some drivers add fractions or a 'T'.
    QDateTime time = StoredTime(text);
    if (!time.isValid())
        time = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

QVariant FromSeconds(std::int64_t seconds)
{
    if (seconds == 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds);
}

} // namespace calvetta::db
