// A keyset walk: the keys of the selection are read once, each row by its key when it becomes current.
// The statements are the same text for every row of a table, so the connection's prepared statements
// serve the whole walk.
#include "storage/recordset.h"

#include <optional>

#include <QStringList>

namespace calvetta::storage {

namespace {

bool IsText(const ColumnSpec& column)
{
    return column.type == ColumnType::Text || column.type == ColumnType::LongText;
}

db::DatabaseError TooLong(const QString& table, const ColumnSpec& column, const QString& action)
{
    return db::DatabaseError(QStringLiteral("%1: %2.%3 holds more than %4 characters")
                                 .arg(action, table, column.name)
                                 .arg(kBoundTextLimit));
}

} // namespace

RecordsetCore::RecordsetCore(db::Connection& connection, QString tableName, std::vector<ColumnSpec> columns)
    : m_connection(connection), m_tableName(std::move(tableName)), m_columns(std::move(columns))
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].key) {
            m_keyIndex = static_cast<int>(i);
            break;
        }
}

bool RecordsetCore::Open()
{
    Close();
    try {
        ReadKeys();
        m_open = true;
        Fetch();
        return true;
    } catch (const db::DatabaseError&) {
        // A missing table, a refused filter, or a first row that cannot be read whole.
        Close();
        return false;
    }
}

void RecordsetCore::Close()
{
    m_open = false;
    m_keys.clear();
    m_position = 0;
    EndEdit();
}

bool RecordsetCore::IsBOF() const
{
    return !m_open || m_keys.empty();
}

bool RecordsetCore::IsEOF() const
{
    return !m_open || m_position >= m_keys.size();
}

void RecordsetCore::MoveNext()
{
    RequireOpen(QStringLiteral("move"));
    if (IsEOF())
        throw db::DatabaseError(QStringLiteral("cannot move past the end of %1").arg(m_tableName));
    m_mode = EditMode::None;
    ++m_position;
    Fetch();
}

void RecordsetCore::AddNew()
{
    RequireOpen(QStringLiteral("add a row to"));
    ResetFields();
    m_mode = EditMode::Adding;
}

void RecordsetCore::Edit()
{
    RequireCurrentRow(QStringLiteral("edit"));
    m_editKey = m_keys[m_position];
    m_editRow = Fields();
    m_mode = EditMode::Editing;
}

bool RecordsetCore::Update()
{
    if (m_mode == EditMode::None)
        throw db::DatabaseError(QStringLiteral("update of %1 without AddNew or Edit").arg(m_tableName));
    const db::Row row = Fields();
    RefuseLongTexts(row);

    const db::Dialect& dialect = m_connection.dialect();
    QStringList names;
    for (const ColumnSpec& column : m_columns)
        names << dialect.QuoteIdentifier(column.name);
    const QString table = dialect.QuoteIdentifier(m_tableName);

    qint64 changed = 0;
    if (m_mode == EditMode::Adding) {
        QStringList marks;
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            marks << QStringLiteral("?");
        changed =
            m_connection.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                 row);
    } else {
        // Only the columns changed since Edit are written: the row may have been read long before,
        // and another program's changes to the other columns must stay.
        QStringList assignments;
        db::Values values;
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            if (row[i] != m_editRow[i]) {
                assignments << names[static_cast<qsizetype>(i)] + QLatin1String(" = ?");
                values.push_back(row[i]);
            }
        if (assignments.isEmpty()) {
            EndEdit();
            return true;
        }
        values.push_back(m_editKey);
        changed = m_connection.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                           .arg(table, assignments.join(QLatin1Char(',')), KeyName()),
                                       values);
        // A changed key moves the row; the walk follows it.
        if (changed > 0 && m_position < m_keys.size())
            m_keys[m_position] = row[static_cast<std::size_t>(m_keyIndex)];
    }
    EndEdit();
    return changed > 0;
}

void RecordsetCore::EndEdit()
{
    m_mode = EditMode::None;
    m_editKey = QVariant();
    m_editRow.clear();
}

void RecordsetCore::Delete()
{
    RequireCurrentRow(QStringLiteral("delete from"));
    m_mode = EditMode::None;
    m_connection.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                             .arg(m_connection.dialect().QuoteIdentifier(m_tableName), KeyName()),
                         {m_keys[m_position]});
}

QString RecordsetCore::SelectSql(const QString& what) const
{
    const db::Dialect& dialect = m_connection.dialect();
    const QString key = KeyName();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(what, dialect.QuoteIdentifier(m_tableName));
    if (!m_filter.empty())
        sql += QLatin1String(" WHERE ") + m_filter.Sql(dialect);
    const QString direction = m_sort.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (m_sort.column.isEmpty()) {
        sql += QLatin1String(" ORDER BY ") + key + direction;
    } else {
        // A NULL reads as an empty text or a zero date, so it sorts as the smallest value; databases
        // disagree on where NULLs go unless they are told.
        const QString column = dialect.QuoteIdentifier(m_sort.column);
        sql += QStringLiteral(" ORDER BY CASE WHEN %1 IS NULL THEN 0 ELSE 1 END%2, %1%2, %3")
                   .arg(column, direction, key);
    }
    return sql;
}

void RecordsetCore::ReadKeys()
{
    m_keys.clear();
    m_connection.Query(SelectSql(KeyName()), m_filter.values(), [this](const db::Row& row) {
        m_keys.push_back(row.front());
        return true;
    });
}

void RecordsetCore::ReadEach(const std::function<void(const db::Row&)>& onRow)
{
    const db::Dialect& dialect = m_connection.dialect();
    QStringList names;
    for (const ColumnSpec& column : m_columns)
        names << dialect.QuoteIdentifier(column.name);
    m_connection.Query(SelectSql(names.join(QLatin1Char(','))), m_filter.values(), [&](const db::Row& row) {
        RefuseLongTexts(row, QStringLiteral("data truncated"));
        onRow(row);
        return true;
    });
}

void RecordsetCore::Fetch()
{
    if (m_fetchSql.isEmpty()) {
        const db::Dialect& dialect = m_connection.dialect();
        QStringList names;
        for (const ColumnSpec& column : m_columns)
            names << dialect.QuoteIdentifier(column.name);
        m_fetchSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(names.join(QLatin1Char(',')), dialect.QuoteIdentifier(m_tableName), KeyName());
    }
    // A row deleted since the keys were read is passed over.
    for (; m_position < m_keys.size(); ++m_position) {
        std::optional<db::Row> found;
        m_connection.Query(m_fetchSql, {m_keys[m_position]}, [&](const db::Row& row) {
            found = row;
            return false;
        });
        if (!found)
            continue;
        RefuseLongTexts(*found, QStringLiteral("data truncated"));
        SetFields(*found);
        return;
    }
}

void RecordsetCore::RefuseLongTexts(const db::Row& row, const QString& action) const
{
    for (std::size_t i = 0; i < m_columns.size() && i < row.size(); ++i)
        if (IsText(m_columns[i]) && db::ToText(row[i]).size() > kBoundTextLimit)
            throw TooLong(m_tableName, m_columns[i], action);
}

void RecordsetCore::RequireOpen(const QString& action) const
{
    if (!m_open)
        throw db::DatabaseError(
            QStringLiteral("cannot %1 %2: the recordset is not open").arg(action, m_tableName));
}

void RecordsetCore::RequireCurrentRow(const QString& action) const
{
    RequireOpen(action);
    if (IsEOF())
        throw db::DatabaseError(
            QStringLiteral("cannot %1 %2: there is no current row").arg(action, m_tableName));
}

QString RecordsetCore::KeyName() const
{
    return m_connection.dialect().QuoteIdentifier(m_columns[static_cast<std::size_t>(m_keyIndex)].name);
}

} // namespace calvetta::storage
