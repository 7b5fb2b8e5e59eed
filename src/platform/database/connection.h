// One interface to every database: the embedded SQLite files and any ODBC data source. Values are
// always bound, never pasted into the statement text; identifiers are quoted by the dialect.
//
// Values travel as QVariant: a null QVariant for NULL, qint64 for numbers, QString for text and
// QDateTime (local time) for dates. A NULL reads back as an empty text or 0 wherever a caller asks for
// a typed value (see the helpers below).
#pragma once

#include "platform/database/dialect.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace calvetta::db {

class DatabaseError : public std::runtime_error
{
public:
    enum class Cause
    {
        Unknown,
        // The database refused the statement itself: its syntax, a name that it does not know, a value
        // of the wrong kind. Running it again gives the same answer, where any other error may pass.
        StatementRefused,
    };

    explicit DatabaseError(const QString& message, Cause cause = Cause::Unknown);
    QString message() const { return QString::fromUtf8(what()); }
    bool StatementRefused() const { return m_cause == Cause::StatementRefused; }

private:
    Cause m_cause;
};

using Values = std::vector<QVariant>;
using Row = std::vector<QVariant>;

enum class TransactionKind
{
    Write,    // takes the write lock at once (BEGIN IMMEDIATE on SQLite)
    ReadOnly, // a linked source is read in one: a condition cannot change it
};

class Connection
{
public:
    // Opens the data source of a connect string. An embedded database file must exist: opening never
    // creates one. Throws DatabaseError, whose text never holds the password.
    static std::unique_ptr<Connection> Open(const QString& connectString);

    // Opens a linked list's outside database, from which `table` is read. An Access file (known by its
    // first bytes, whatever driver the connect string names) is not queried itself: its table is copied
    // into a private embedded database that is removed with the connection, and the connection is to
    // that copy, under the same table and column names. Throws DatabaseError.
    static std::unique_ptr<Connection> OpenLinked(const QString& connectString, const QString& table);

    // Opens an outside source to read its catalog (TableNames). An Access file is opened through the
    // driver that reads it, under the connect string that driver takes. Throws DatabaseError.
    static std::unique_ptr<Connection> OpenCatalog(const QString& connectString);
    // True when the connect string leads to an Access file, by its first bytes or its driver's name.
    static bool LeadsToAccessFile(const QString& connectString);

    // Creates a new, empty embedded database file (private to its owner) and opens it.
    static std::unique_ptr<Connection> CreateEmbedded(const QString& file);

    virtual ~Connection() = default;

    virtual const Dialect& dialect() const = 0;

    // Runs a statement that returns no rows; the number of rows it changed.
    qint64 Execute(const QString& sql, const Values& values = {}) { return DoExecute(sql, values); }

    // Runs a query to its end, handing each row to `onRow`; the statement is finished before this
    // returns, so no cursor stays open. `onRow` returns false to stop early.
    void Query(const QString& sql, const Values& values, const std::function<bool(const Row&)>& onRow)
    {
        DoQuery(sql, values, onRow);
    }

    // All rows of a query.
    std::vector<Row> QueryAll(const QString& sql, const Values& values = {});

    // The first column of the first row, or a null QVariant.
    QVariant QueryValue(const QString& sql, const Values& values = {});

    virtual void Begin(TransactionKind kind) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // True when the table exists (any case on databases that fold names).
    virtual bool TableExists(const QString& table) = 0;

    QString Quote(const QString& identifier) const { return dialect().QuoteIdentifier(identifier); }

    // The catalog of a source that someone else made, as a picker shows it: the names of its tables,
    // views, aliases and synonyms (and system tables when asked), in the order the database gives them.
    // Throws DatabaseError; a back end without a catalog throws too.
    virtual QStringList TableNames(bool withSystemTables);

    // The names of the columns of a query's result, in column order, and its first row in `firstRow`
    // (left empty when there is none). Throws DatabaseError.
    virtual QStringList ColumnNames(const QString& sql, Row& firstRow);

protected:
    virtual qint64 DoExecute(const QString& sql, const Values& values) = 0;
    virtual void DoQuery(const QString& sql, const Values& values,
                         const std::function<bool(const Row&)>& onRow) = 0;
};

// Commits on Commit(), rolls back when it ends without.
class Transaction
{
public:
    Transaction(Connection& connection, TransactionKind kind);
    ~Transaction();
    void Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_connection;
    bool m_open = true;
};

// Typed reading of values, NULL giving empty or 0.
QString ToText(const QVariant& value);
qint64 ToNumber(const QVariant& value);
// Dates as seconds since 1970, 0 for NULL; a date is bound as a local QDateTime, 0 as NULL.
std::int64_t ToSeconds(const QVariant& value);
QVariant FromSeconds(std::int64_t seconds);

} // namespace calvetta::db
