// The embedded database: an SQLite file through Qt's driver. Write-ahead logging with a busy time-out
// lets several programs write one file at once; BEGIN IMMEDIATE takes the write lock at the start of a
// transaction, so two writers queue instead of failing each other halfway.
#include "platform/database/backends.h"

#include <list>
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
    SqliteConnection(const QString& file, OpenMode mode) : m_name(NextConnectionName())
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        const QString uri =
            QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
            (mode == OpenMode::Existing ? QLatin1String("?mode=rw") : QLatin1String("?mode=rwc"));
        database.setDatabaseName(uri);
        database.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!database.open()) {
            const QString reason = database.lastError().text();
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(file, reason));
        }
        if (mode == OpenMode::Create)
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }

    ~SqliteConnection() override
    {
        m_statements.clear();
        m_order.clear();
        {
            QSqlDatabase database = QSqlDatabase::database(m_name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    const Dialect& dialect() const override { return m_dialect; }

    qint64 DoExecute(const QString& sql, const Values& values) override
    {
        QSqlQuery& query = Run(sql, values);
        const qint64 changed = query.numRowsAffected();
        query.finish();
        return changed;
    }

    void DoQuery(const QString& sql, const Values& values,
                 const std::function<bool(const Row&)>& onRow) override
    {
        QSqlQuery& query = Run(sql, values);
        Row row;
        while (query.next()) {
            const QSqlRecord record = query.record();
            row.assign(static_cast<std::size_t>(record.count()), QVariant());
            for (int i = 0; i < record.count(); ++i)
                row[static_cast<std::size_t>(i)] = record.value(i);
            if (!onRow(row))
                break;
        }
        query.finish();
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

private:
    void EndTransaction(const QString& statement)
    {
        if (m_readOnly) {
            m_readOnly = false;
            Execute(QStringLiteral("PRAGMA query_only=OFF"));
        }
        Execute(statement);
    }

    // Prepared statements are kept and reused; the least recently used is dropped when there are many.
    QSqlQuery& Prepared(const QString& sql)
    {
        auto found = m_statements.find(sql);
        if (found != m_statements.end()) {
            m_order.splice(m_order.begin(), m_order, found->second.second);
            return found->second.first;
        }
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            throw DatabaseError(QStringLiteral("%1 (%2)").arg(query.lastError().text(), sql));
        if (m_statements.size() >= kPreparedStatements) {
            m_statements.erase(m_order.back());
            m_order.pop_back();
        }
        m_order.push_front(sql);
        return m_statements.emplace(sql, std::make_pair(std::move(query), m_order.begin()))
            .first->second.first;
    }

    QSqlQuery& Run(const QString& sql, const Values& values)
    {
        QSqlQuery& query = Prepared(sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            query.bindValue(static_cast<int>(i), ForSqlite(values[i]));
        if (!query.exec()) {
            const QString reason = query.lastError().text();
            query.finish();
            throw DatabaseError(QStringLiteral("%1 (%2)").arg(reason, sql));
        }
        return query;
    }

    QString m_name;
    SqliteDialect m_dialect;
    bool m_readOnly = false;
    std::list<QString> m_order;
    std::unordered_map<QString, std::pair<QSqlQuery, std::list<QString>::iterator>> m_statements;
};

} // namespace

std::unique_ptr<Connection> OpenSqlite(const QString& file, OpenMode mode)
{
    return std::make_unique<SqliteConnection>(file, mode);
}

} // namespace calvetta::db
