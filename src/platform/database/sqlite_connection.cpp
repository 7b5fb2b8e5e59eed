// The embedded database: an SQLite file through Qt's driver. Write-ahead logging with a busy time-out
// lets several programs write one file at once; BEGIN IMMEDIATE takes the write lock at the start of a
// transaction, so two writers queue instead of failing each other halfway.
#include "platform/database/backends.h"

#include <list>
#include <optional>
#include <unordered_map>

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace calvetta::db {

namespace {

constexpr int kBusyTimeoutMs = 30000;
constexpr std::size_t kPreparedStatements = 64;

QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("calvetta-sqlite-%1").arg(counter.fetchAndAddRelaxed(1));
}

// SQLITE_ERROR is what SQLite answers for a statement that it cannot run as written (syntax, an unknown
// name); being busy, locked, full or unreadable is another code.
DatabaseError StatementError(const QSqlError& error, const QString& sql)
{
    const bool refused = error.nativeErrorCode() == QLatin1String("1");
    return DatabaseError(QStringLiteral("%1 (%2)").arg(error.text(), sql),
                         refused ? DatabaseError::Cause::StatementRefused : DatabaseError::Cause::Unknown);
}

// SQLite keeps a date as local time in text.
QVariant ForSqlite(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value;
}

class SqliteConnection final : public Connection
{
public:
    SqliteConnection(const QString& file, OpenMode mode)
        : m_name(NextConnectionName()), m_temporaryFile(mode == OpenMode::Temporary ? file : QString())
    {
        if (const QString reason = OpenFile(file, mode); !reason.isEmpty()) {
            QSqlDatabase::removeDatabase(m_name);
            RemoveTemporaryFile();
            throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(file, reason));
        }
        if (mode == OpenMode::Create)
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A file that is no database opens without complaint and fails at its first statement.
        try {
            Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
            Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } catch (const DatabaseError& error) {
            Close();
            RemoveTemporaryFile();
            throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(file, error.message()));
        }
    }

    ~SqliteConnection() override
    {
        Close();
        RemoveTemporaryFile();
    }

    const Dialect& dialect() const override { return m_dialect; }

    qint64 DoExecute(const QString& sql, const Values& values) override
    {
        Lease lease(*this, sql);
        Run(lease.query(), sql, values);
        return lease.query().numRowsAffected();
    }

    void DoQuery(const QString& sql, const Values& values,
                 const std::function<bool(const Row&)>& onRow) override
    {
        Lease lease(*this, sql);
        QSqlQuery& query = lease.query();
        Run(query, sql, values);
        Row row;
        while (query.next()) {
            if (row.empty())
                row.resize(static_cast<std::size_t>(query.record().count()));
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = query.value(static_cast<int>(i));
            if (!onRow(row))
                break;
        }
    }

    void Begin(TransactionKind kind) override
    {
        Execute(kind == TransactionKind::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        if (kind == TransactionKind::ReadOnly)
            Execute(QStringLiteral("PRAGMA query_only=ON"));
        m_readOnly = kind == TransactionKind::ReadOnly;
    }

    void Commit() override { EndTransaction(QStringLiteral("COMMIT")); }

    void Rollback() override { EndTransaction(QStringLiteral("ROLLBACK")); }

    bool TableExists(const QString& table) override
    {
        return !QueryValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? "
                                          "COLLATE NOCASE"),
                           {table})
                    .isNull();
    }

    QStringList TableNames(bool withSystemTables) override
    {
        QStringList names;
        const QString sql =
            withSystemTables
                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        Query(sql, {}, [&](const Row& row) {
            names << ToText(row.at(0));
            return true;
        });
        return names;
    }

    QStringList ColumnNames(const QString& sql, Row& firstRow) override
    {
        Lease lease(*this, sql);
        QSqlQuery& query = lease.query();
        Run(query, sql, {});
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        firstRow.clear();
        if (query.next())
            for (int i = 0; i < record.count(); ++i)
                firstRow.push_back(query.value(i));
        return names;
    }

private:
    // Why the file did not open, or nothing.
    QString OpenFile(const QString& file, OpenMode mode)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        const QString uri =
            QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
            (mode == OpenMode::Create ? QLatin1String("?mode=rwc") : QLatin1String("?mode=rw"));
        database.setDatabaseName(uri);
        database.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        return database.open() ? QString() : database.lastError().text();
    }

    void Close()
    {
        m_statements.clear();
        m_order.clear();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // With its log, which the last connection to close usually removes already.
    void RemoveTemporaryFile()
    {
        if (m_temporaryFile.isEmpty())
            return;
        for (const char* ending : {"", "-wal", "-shm"})
            QFile::remove(m_temporaryFile + QLatin1String(ending));
    }

    void EndTransaction(const QString& statement)
    {
        if (m_readOnly) {
            m_readOnly = false;
            Execute(QStringLiteral("PRAGMA query_only=OFF"));
        }
        Execute(statement);
    }

    struct CachedStatement
    {
        QSqlQuery query;
        std::list<QString>::iterator age;
        bool inUse = false;
    };

    // A prepared statement for one call. Statements are kept and reused; a statement that is still
    // being read (a row handler running the same statement again) is not handed out twice, and the
    // least recently used one that is free goes when there are many.
    class Lease
    {
    public:
        Lease(SqliteConnection& connection, const QString& sql) : m_cached(connection.Prepared(sql))
        {
            if (m_cached && !m_cached->inUse)
                m_cached->inUse = true;
            else
                m_own.emplace(connection.NewQuery(sql));
        }
        // Finished even when a row handler throws: an open cursor keeps the log from being reset.
        ~Lease()
        {
            query().finish();
            if (!m_own)
                m_cached->inUse = false;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        QSqlQuery& query() { return m_own ? *m_own : m_cached->query; }

    private:
        CachedStatement* m_cached;
        std::optional<QSqlQuery> m_own;
    };

    QSqlQuery NewQuery(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // Qt keeps every row of a scrollable query in memory; these are read once, front to back.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw StatementError(query.lastError(), sql);
        return query;
    }

    CachedStatement* Prepared(const QString& sql)
    {
        auto found = m_statements.find(sql);
        if (found != m_statements.end()) {
            m_order.splice(m_order.begin(), m_order, found->second.age);
            return &found->second;
        }
        if (m_statements.size() >= kPreparedStatements && !Evict())
            return nullptr;
        QSqlQuery query = NewQuery(sql);
        m_order.push_front(sql);
        return &m_statements.emplace(sql, CachedStatement{std::move(query), m_order.begin()}).first->second;
    }

    bool Evict()
    {
        for (auto age = m_order.rbegin(); age != m_order.rend(); ++age) {
            auto entry = m_statements.find(*age);
            if (entry->second.inUse)
                continue;
            m_statements.erase(entry);
            m_order.erase(std::next(age).base());
            return true;
        }
        return false;
    }

    static void Run(QSqlQuery& query, const QString& sql, const Values& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            query.bindValue(static_cast<int>(i), ForSqlite(values[i]));
        if (!query.exec()) {
            const QSqlError error = query.lastError();
            query.finish();
            throw StatementError(error, sql);
        }
    }

    QString m_name;
    QString m_temporaryFile;
    SqliteDialect m_dialect;
    bool m_readOnly = false;
    std::list<QString> m_order;
    std::unordered_map<QString, CachedStatement> m_statements;
};

} // namespace

std::unique_ptr<Connection> OpenSqlite(const QString& file, OpenMode mode)
{
    return std::make_unique<SqliteConnection>(file, mode);
}

} // namespace calvetta::db
