// Any other database, through unixODBC's narrow interface with UTF-8 text. Every call gets its own
// statement handle, which is closed and freed before the call returns, so no cursor outlives a query
// and a row handler may run another query on the same connection.
#include "platform/database/backends.h"
#include "platform/database/connect_string.h"
#include "platform/database/odbc_catalog.h"

#include <optional>
#include <sql.h>
#include <sqlext.h>

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

namespace calvetta::db {

namespace {

// Text is read in pieces of this size until the driver has none left, so no length is ever assumed.
constexpr SQLLEN kChunkBytes = 8192;
constexpr SQLSMALLINT kInfoBytes = 256;
// A driver that cannot reach its server gives up after this long instead of hanging the program.
constexpr SQLULEN kLoginTimeoutSeconds = 30;
// Longer texts are bound as long text, which some drivers need past their VARCHAR limit.
constexpr qsizetype kLongTextBytes = 4000;

SQLCHAR* Narrow(const QByteArray& bytes)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(bytes.constData()));
}

// One ODBC handle, freed with the object.
class Handle
{
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &m_handle)))
            throw DatabaseError(QStringLiteral("The ODBC driver manager cannot allocate a handle."));
    }
    ~Handle() { SQLFreeHandle(m_type, m_handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

// The driver's own words for what went wrong, one "[state] text" per record; the first record's state
// goes to `firstState`.
QString Diagnostics(const Handle& handle, QString* firstState = nullptr)
{
    QStringList records;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        QByteArray text(SQL_MAX_MESSAGE_LENGTH, '\0');
        SQLRETURN result = SQLGetDiagRecA(handle.type(), handle.get(), record, state, &native, Narrow(text),
                                          static_cast<SQLSMALLINT>(text.size()), &length);
        if (SQL_SUCCEEDED(result) && length >= text.size()) {
            text.resize(length + 1);
            result = SQLGetDiagRecA(handle.type(), handle.get(), record, state, &native, Narrow(text),
                                    static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(result))
            break;
        text.truncate(std::min<qsizetype>(length, text.size() - 1));
        if (firstState && records.isEmpty())
            *firstState = QString::fromUtf8(reinterpret_cast<const char*>(state));
        records << QStringLiteral("[%1] %2").arg(QString::fromUtf8(reinterpret_cast<const char*>(state)),
                                                 QString::fromUtf8(text).simplified());
    }
    return records.isEmpty() ? QStringLiteral("the driver gave no reason")
                             : records.join(QLatin1String("; "));
}

// Throws with the driver's diagnostics when an ODBC call failed; a warning is no failure.
void Check(SQLRETURN result, const Handle& handle, const QString& what)
{
    if (SQL_SUCCEEDED(result))
        return;
    QString state;
    const QString reasons = Diagnostics(handle, &state);
    // Class 42 is a syntax error or an unknown name, class 22 a value of the wrong kind.
    const bool refused = state.startsWith(QLatin1String("42")) || state.startsWith(QLatin1String("22"));
    throw DatabaseError(QStringLiteral("%1: %2").arg(what, reasons),
                        refused ? DatabaseError::Cause::StatementRefused : DatabaseError::Cause::Unknown);
}

// A value to bind, with the buffer that the driver reads when the statement runs.
struct Parameter
{
    SQLSMALLINT valueType = SQL_C_CHAR;
    SQLSMALLINT parameterType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT decimalDigits = 0;
    QByteArray text;
    SQLBIGINT number = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT timestamp = {};
    SQLLEN indicator = 0;

    SQLPOINTER buffer()
    {
        switch (valueType) {
        case SQL_C_SBIGINT:
            return &number;
        case SQL_C_DOUBLE:
            return &real;
        case SQL_C_TYPE_TIMESTAMP:
            return &timestamp;
        default:
            return text.data();
        }
    }
};

// Null as Qt's SQL drivers see it, so that both back ends store the same NULLs.
bool IsNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    default:
        return false;
    }
}

SQL_TIMESTAMP_STRUCT ToTimestamp(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    SQL_TIMESTAMP_STRUCT timestamp = {};
    timestamp.year = static_cast<SQLSMALLINT>(local.date().year());
    timestamp.month = static_cast<SQLUSMALLINT>(local.date().month());
    timestamp.day = static_cast<SQLUSMALLINT>(local.date().day());
    timestamp.hour = static_cast<SQLUSMALLINT>(local.time().hour());
    timestamp.minute = static_cast<SQLUSMALLINT>(local.time().minute());
    timestamp.second = static_cast<SQLUSMALLINT>(local.time().second());
    return timestamp;
}

QDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& timestamp)
{
    return QDateTime(QDate(timestamp.year, timestamp.month, timestamp.day),
                     QTime(timestamp.hour, timestamp.minute, timestamp.second), Qt::LocalTime);
}

Parameter ToParameter(const QVariant& value)
{
    Parameter parameter;
    if (IsNull(value)) {
        parameter.indicator = SQL_NULL_DATA;
        return parameter;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        parameter.valueType = SQL_C_SBIGINT;
        parameter.parameterType = SQL_BIGINT;
        parameter.number = value.toLongLong();
        return parameter;
    case QMetaType::Double:
    case QMetaType::Float:
        parameter.valueType = SQL_C_DOUBLE;
        parameter.parameterType = SQL_DOUBLE;
        parameter.real = value.toDouble();
        return parameter;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        parameter.valueType = SQL_C_TYPE_TIMESTAMP;
        parameter.parameterType = SQL_TYPE_TIMESTAMP;
        parameter.columnSize = 19; // "yyyy-mm-dd hh:mm:ss"
        parameter.timestamp = ToTimestamp(value.toDateTime());
        return parameter;
    default:
        parameter.text = value.toString().toUtf8();
        parameter.indicator = parameter.text.size();
        parameter.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(parameter.text.size(), 1));
        if (parameter.text.size() > kLongTextBytes)
            parameter.parameterType = SQL_LONGVARCHAR;
        return parameter;
    }
}

// One statement: bound, run, read and closed within one call.
class Statement
{
public:
    explicit Statement(const Handle& connection) : m_handle(SQL_HANDLE_STMT, connection.get()) {}
    ~Statement() { SQLFreeStmt(m_handle.get(), SQL_CLOSE); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Run(const QString& sql, const Values& values)
    {
        m_parameters.clear();
        m_parameters.reserve(values.size()); // the driver keeps pointers into it
        for (const QVariant& value : values)
            m_parameters.push_back(ToParameter(value));
        for (std::size_t i = 0; i < m_parameters.size(); ++i) {
            Parameter& parameter = m_parameters[i];
            Check(SQLBindParameter(m_handle.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                   parameter.valueType, parameter.parameterType, parameter.columnSize,
                                   parameter.decimalDigits, parameter.buffer(), parameter.text.size(),
                                   &parameter.indicator),
                  m_handle, Failed(sql));
        }
        const QByteArray text = sql.toUtf8();
        const SQLRETURN result = SQLExecDirectA(m_handle.get(), Narrow(text), SQL_NTS);
        // An UPDATE or DELETE that meets no row answers "no data".
        if (result != SQL_NO_DATA)
            Check(result, m_handle, Failed(sql));
    }

    qint64 ChangedRows()
    {
        SQLLEN count = 0;
        if (!SQL_SUCCEEDED(SQLRowCount(m_handle.get(), &count)) || count < 0)
            return 0;
        return count;
    }

    // The rows of the statement run; `onColumns`, when given, has the column names before the first row.
    void ReadRows(const QString& sql, const std::function<bool(const Row&)>& onRow,
                  const std::function<void(const QStringList&)>& onColumns = {})
    {
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(m_handle.get(), &columns), m_handle, Failed(sql));
        if (columns == 0)
            return;
        std::vector<SQLSMALLINT> types(static_cast<std::size_t>(columns));
        QStringList names;
        for (SQLSMALLINT i = 0; i < columns; ++i) {
            QByteArray name(onColumns ? kInfoBytes : 0, '\0');
            SQLSMALLINT nameLength = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            Check(SQLDescribeColA(m_handle.get(), static_cast<SQLUSMALLINT>(i + 1),
                                  onColumns ? Narrow(name) : nullptr, static_cast<SQLSMALLINT>(name.size()),
                                  &nameLength, &types[static_cast<std::size_t>(i)], &size, &digits,
                                  &nullable),
                  m_handle, Failed(sql));
            if (onColumns)
                names << QString::fromUtf8(name.left(std::min<qsizetype>(nameLength, name.size() - 1)));
        }
        if (onColumns)
            onColumns(names);
        Row row(types.size());
        for (;;) {
            const SQLRETURN result = SQLFetch(m_handle.get());
            if (result == SQL_NO_DATA)
                break;
            Check(result, m_handle, Failed(sql));
            for (std::size_t i = 0; i < types.size(); ++i)
                row[i] = ReadValue(static_cast<SQLUSMALLINT>(i + 1), types[i], sql);
            if (!onRow(row))
                break;
        }
    }

    // Every entry of the catalog with its kind ("TABLE", "VIEW", ...); `tableType` filters by kind, or
    // nothing when empty.
    void ReadTables(const std::function<bool(const QString& name, const QString& type)>& onTable,
                    const QByteArray& tableType = "TABLE")
    {
        Check(SQLTablesA(m_handle.get(), nullptr, 0, nullptr, 0, nullptr, 0,
                         tableType.isEmpty() ? nullptr : Narrow(tableType),
                         tableType.isEmpty() ? 0 : SQL_NTS),
              m_handle, QStringLiteral("Cannot list the tables"));
        constexpr SQLUSMALLINT kTableNameColumn = 3;
        constexpr SQLUSMALLINT kTableTypeColumn = 4;
        for (;;) {
            const SQLRETURN result = SQLFetch(m_handle.get());
            if (result == SQL_NO_DATA)
                break;
            Check(result, m_handle, QStringLiteral("Cannot list the tables"));
            const QString name = ReadValue(kTableNameColumn, SQL_VARCHAR, QString()).toString();
            if (onTable(name, ReadValue(kTableTypeColumn, SQL_VARCHAR, QString()).toString()))
                break;
        }
    }

private:
    static QString Failed(const QString& sql) { return QStringLiteral("The statement failed (%1)").arg(sql); }

    QVariant ReadValue(SQLUSMALLINT column, SQLSMALLINT type, const QString& sql)
    {
        switch (type) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
            // Some drivers keep 64-bit values in a column they call INTEGER, so the value is asked for
            // wide first. The MDBTools driver refuses to widen an Access number, saying nothing of why,
            // and hands it over at its own width.
            if (std::optional<QVariant> wide = TryReadWhole(column))
                return *wide;
            return ReadFixed<SQLINTEGER>(column, SQL_C_SLONG, sql, [](SQLINTEGER n) { return qint64(n); });
        case SQL_BIGINT:
            return ReadFixed<SQLBIGINT>(column, SQL_C_SBIGINT, sql, [](SQLBIGINT n) { return qint64(n); });
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return ReadFixed<double>(column, SQL_C_DOUBLE, sql, [](double n) { return n; });
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIMESTAMP:
            return ReadFixed<SQL_TIMESTAMP_STRUCT>(column, SQL_C_TYPE_TIMESTAMP, sql, FromTimestamp);
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return ReadPieces(column, SQL_C_CHAR, sql, [](const QByteArray& digits) {
                bool whole = false;
                const qint64 number = digits.toLongLong(&whole);
                return whole ? QVariant(number) : QVariant(digits.toDouble());
            });
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return ReadPieces(column, SQL_C_BINARY, sql, [](QByteArray bytes) { return bytes; });
        default:
            return ReadPieces(column, SQL_C_CHAR, sql,
                              [](const QByteArray& bytes) { return QString::fromUtf8(bytes); });
        }
    }

    template <class Value, class Convert>
    QVariant ReadFixed(SQLUSMALLINT column, SQLSMALLINT valueType, const QString& sql, Convert convert)
    {
        Value value{};
        SQLLEN indicator = 0;
        Check(SQLGetData(m_handle.get(), column, valueType, &value, sizeof value, &indicator), m_handle,
              Failed(sql));
        if (indicator == SQL_NULL_DATA)
            return {};
        return QVariant::fromValue(convert(value));
    }

    // A whole number at 64 bits, or nothing when the driver refuses that conversion.
    std::optional<QVariant> TryReadWhole(SQLUSMALLINT column)
    {
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(
                SQLGetData(m_handle.get(), column, SQL_C_SBIGINT, &value, sizeof value, &indicator)))
            return std::nullopt;
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant::fromValue(qint64(value));
    }

    // Text and bytes come in pieces: each full piece is followed by another call until the driver
    // answers "no data", so a value of any length arrives whole.
    template <class Convert>
    QVariant ReadPieces(SQLUSMALLINT column, SQLSMALLINT valueType, const QString& sql, Convert convert)
    {
        const SQLLEN terminator = valueType == SQL_C_CHAR ? 1 : 0;
        QByteArray value;
        QByteArray piece(kChunkBytes, '\0');
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN result =
                SQLGetData(m_handle.get(), column, valueType, piece.data(), piece.size(), &indicator);
            if (result == SQL_NO_DATA)
                break;
            Check(result, m_handle, Failed(sql));
            if (indicator == SQL_NULL_DATA)
                return {};
            const SQLLEN room = piece.size() - terminator;
            const bool cut =
                result == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
            const SQLLEN received = cut ? room : std::min(indicator, room);
            value.append(piece.constData(), received);
            if (!cut)
                break;
        }
        return QVariant(convert(value));
    }

    Handle m_handle;
    std::vector<Parameter> m_parameters;
};

std::unique_ptr<Dialect> DialectOf(const QString& dbmsName, const QString& quote)
{
    if (dbmsName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<GenericDialect>(dbmsName, quote);
}

// A connect string's password, so that a driver that repeats it in a diagnostic is caught out too.
QString WithoutPassword(QString text, const QString& connectString)
{
    const ConnectString parsed = ConnectString::Parse(connectString);
    for (const char* key : {"PWD", "PASSWORD"}) {
        const QString password = parsed.Value(QLatin1String(key)).value_or(QString());
        if (!password.isEmpty())
            text.replace(password, QLatin1String("***"));
    }
    return text;
}

Handle& Versioned(Handle& environment)
{
    Check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                        0),
          environment, QStringLiteral("The ODBC driver manager refuses version 3"));
    return environment;
}

class OdbcConnection final : public Connection
{
public:
    explicit OdbcConnection(const QString& connectString)
        : m_environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE), m_connection(NewConnection(m_environment))
    {
        SQLSetConnectAttr(m_connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
        const QByteArray text = connectString.toUtf8();
        const SQLRETURN result = SQLDriverConnectA(m_connection.get(), nullptr, Narrow(text), SQL_NTS,
                                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(result))
            throw DatabaseError(
                WithoutPassword(QStringLiteral("Cannot connect to %1: %2")
                                    .arg(MaskPassword(connectString), Diagnostics(m_connection)),
                                connectString));
        m_dialect = DialectOf(Info(SQL_DBMS_NAME), Info(SQL_IDENTIFIER_QUOTE_CHAR));
    }

    ~OdbcConnection() override
    {
        if (m_inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), SQL_ROLLBACK);
        SQLDisconnect(m_connection.get());
    }

    const Dialect& dialect() const override { return *m_dialect; }

    qint64 DoExecute(const QString& sql, const Values& values) override
    {
        Statement statement(m_connection);
        statement.Run(sql, values);
        return statement.ChangedRows();
    }

    void DoQuery(const QString& sql, const Values& values,
                 const std::function<bool(const Row&)>& onRow) override
    {
        Statement statement(m_connection);
        statement.Run(sql, values);
        statement.ReadRows(sql, onRow);
    }

    void Begin(TransactionKind kind) override
    {
        if (m_inTransaction)
            throw DatabaseError(QStringLiteral("A transaction is open already."));
        SetAutoCommit(false);
        m_inTransaction = true;
        const QString readOnly = m_dialect->ReadOnlyStatement();
        if (kind == TransactionKind::ReadOnly && !readOnly.isEmpty()) {
            // The server itself must refuse writes: some drivers run stacked statements even when they
            // are prepared, so nothing short of the transaction keeps a condition from changing data.
            try {
                Execute(readOnly);
            } catch (const DatabaseError&) {
                EndTransaction(SQL_ROLLBACK);
                throw;
            }
        }
    }

    void Commit() override { EndTransaction(SQL_COMMIT); }

    void Rollback() override { EndTransaction(SQL_ROLLBACK); }

    bool TableExists(const QString& table) override
    {
        bool found = false;
        Statement statement(m_connection);
        statement.ReadTables([&](const QString& name, const QString&) {
            found = name.compare(table, Qt::CaseInsensitive) == 0;
            return found;
        });
        return found;
    }

    QStringList TableNames(bool withSystemTables) override
    {
        // The kinds are compared here rather than passed to the catalog: drivers differ in how they
        // read a list of kinds, and some answer nothing at all for one.
        QStringList kinds{QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("ALIAS"),
                          QStringLiteral("SYNONYM")};
        if (withSystemTables)
            kinds << QStringLiteral("SYSTEM TABLE");
        QStringList names;
        Statement statement(m_connection);
        statement.ReadTables(
            [&](const QString& name, const QString& type) {
                if (kinds.contains(type.trimmed(), Qt::CaseInsensitive))
                    names << name;
                return false;
            },
            {});
        return names;
    }

    QStringList ColumnNames(const QString& sql, Row& firstRow) override
    {
        QStringList names;
        firstRow.clear();
        Statement statement(m_connection);
        statement.Run(sql, {});
        statement.ReadRows(
            sql,
            [&](const Row& row) {
                firstRow = row;
                return false;
            },
            [&](const QStringList& columns) { names = columns; });
        return names;
    }

    // Every row of the table, for a driver that takes nothing more than this one statement.
    void ReadWhole(const QString& table, const std::function<void(const QStringList&)>& onColumns,
                   const std::function<void(const Row&)>& onRow)
    {
        const QString sql = QStringLiteral("SELECT * FROM %1").arg(Quote(table));
        Statement statement(m_connection);
        statement.Run(sql, {});
        statement.ReadRows(
            sql,
            [&](const Row& row) {
                onRow(row);
                return true;
            },
            onColumns);
    }

private:
    static Handle NewConnection(Handle& environment)
    {
        return Handle(SQL_HANDLE_DBC, Versioned(environment).get());
    }

    QString Info(SQLUSMALLINT item)
    {
        QByteArray value(kInfoBytes, '\0');
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoA(m_connection.get(), item, value.data(),
                                       static_cast<SQLSMALLINT>(value.size()), &length)))
            return {};
        value.truncate(std::min<qsizetype>(length, value.size() - 1));
        return QString::fromUtf8(value);
    }

    void SetAutoCommit(bool on)
    {
        Check(SQLSetConnectAttr(m_connection.get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
              m_connection, QStringLiteral("Cannot switch auto-commit"));
    }

    void EndTransaction(SQLSMALLINT completion)
    {
        if (!m_inTransaction)
            throw DatabaseError(QStringLiteral("No transaction is open."));
        m_inTransaction = false;
        const SQLRETURN result = SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), completion);
        const QString reason = SQL_SUCCEEDED(result) ? QString() : Diagnostics(m_connection);
        SetAutoCommit(true);
        if (!reason.isEmpty())
            throw DatabaseError(QStringLiteral("Cannot end the transaction: %1").arg(reason));
    }

    Handle m_environment;
    Handle m_connection;
    std::unique_ptr<Dialect> m_dialect;
    bool m_inTransaction = false;
};

} // namespace

std::unique_ptr<Connection> OpenOdbc(const QString& connectString)
{
    return std::make_unique<OdbcConnection>(connectString);
}

void ReadWholeTable(const QString& connectString, const QString& table,
                    const std::function<void(const QStringList&)>& onColumns,
                    const std::function<void(const Row&)>& onRow)
{
    OdbcConnection connection(connectString);
    if (!connection.TableExists(table))
        throw DatabaseError(QStringLiteral("There is no table %1.").arg(table));
    connection.ReadWhole(table, onColumns, onRow);
}

QString OdbcDriverWithLibrary(const QString& library)
{
    Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    Versioned(environment);
    QByteArray name(kInfoBytes, '\0');
    QByteArray attributes(kChunkBytes, '\0');
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        if (!SQL_SUCCEEDED(SQLDriversA(environment.get(), direction, Narrow(name),
                                       static_cast<SQLSMALLINT>(name.size()), &nameLength, Narrow(attributes),
                                       static_cast<SQLSMALLINT>(attributes.size()), &attributesLength)))
            return {};
        // The attributes are "key=value" texts, each ended by a NUL.
        for (const QByteArray& attribute : attributes.left(attributesLength).split('\0')) {
            if (!attribute.startsWith("Driver="))
                continue;
            if (QFileInfo(QString::fromUtf8(attribute.mid(7))).fileName().startsWith(library))
                return QString::fromUtf8(name.left(nameLength));
        }
    }
}

QStringList InstalledOdbcDrivers()
{
    QStringList drivers;
    Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    Versioned(environment);
    QByteArray name(kInfoBytes, '\0');
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST; SQL_SUCCEEDED(
             SQLDriversA(environment.get(), direction, Narrow(name), static_cast<SQLSMALLINT>(name.size()),
                         &nameLength, nullptr, 0, &attributesLength));
         direction = SQL_FETCH_NEXT)
        drivers << QString::fromUtf8(name.left(nameLength));
    return drivers;
}

std::vector<OdbcDataSource> OdbcDataSources()
{
    std::vector<OdbcDataSource> sources;
    Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    Versioned(environment);
    QByteArray name(SQL_MAX_DSN_LENGTH + 1, '\0');
    QByteArray driver(kInfoBytes, '\0');
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT driverLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST; SQL_SUCCEEDED(SQLDataSourcesA(
             environment.get(), direction, Narrow(name), static_cast<SQLSMALLINT>(name.size()), &nameLength,
             Narrow(driver), static_cast<SQLSMALLINT>(driver.size()), &driverLength));
         direction = SQL_FETCH_NEXT)
        sources.push_back(
            {QString::fromUtf8(name.left(nameLength)), QString::fromUtf8(driver.left(driverLength))});
    return sources;
}

} // namespace calvetta::db
