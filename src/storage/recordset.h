// Typed access to the rows of one table, in the manner the whole system walks its tables: open with a
// filter and a sort, look at the current row through the record's members, move on, edit, add, delete,
// requery.
//
// Opening reads the keys of the matching rows in one finished statement; each row is then fetched by
// its key when it becomes current. No cursor stays open between calls, so a walk over a million rows
// that updates each one keeps the database's log small, and rows changed by others while the walk goes
// on are seen as they now are (a row deleted meanwhile is passed over).
//
// Open and Requery report failure as false. Every other operation throws db::DatabaseError, which
// reaches the caller: each caller says what a failed move, edit or update means to it.
#pragma once

#include "storage/filter.h"
#include "storage/table.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace calvetta::storage {

class RecordsetCore
{
public:
    RecordsetCore(db::Connection& connection, QString tableName, std::vector<ColumnSpec> columns);
    virtual ~RecordsetCore() = default;
    RecordsetCore(const RecordsetCore&) = delete;
    RecordsetCore& operator=(const RecordsetCore&) = delete;

    Filter m_filter;
    Sort m_sort;

    // Closes the recordset when it is open, then selects the rows of the filter in the order of the
    // sort (the key breaks ties). False when the table cannot be read; the recordset stays closed.
    bool Open();
    bool Requery() { return Open(); }
    void Close();

    bool IsOpen() const { return m_open; }
    bool IsBOF() const;
    bool IsEOF() const;
    // The number of rows that the open selected.
    qint64 GetRecordCount() const { return static_cast<qint64>(m_keys.size()); }

    void MoveNext();

    // AddNew clears the members to the constructor's values; Edit keeps the current row's. Update then
    // inserts the row, or writes the columns changed since Edit (true when none changed); it throws
    // when there was neither, or when the database refuses. An added row is not part of the open
    // selection until the next Requery.
    void AddNew();
    void Edit();
    bool Update();
    // Deletes the current row; the position stays until the next move.
    void Delete();

    db::Connection& connection() const { return m_connection; }
    const QString& tableName() const { return m_tableName; }
    void setTableName(const QString& name)
    {
        m_tableName = name;
        m_fetchSql.clear();
    }

protected:
    // Every row of the filter in the order of the sort, read by one statement that is finished when it
    // returns: for showing many rows at once. Throws db::DatabaseError when the table cannot be read.
    void ReadEach(const std::function<void(const db::Row&)>& onRow);
    // The members in column order, and back.
    virtual db::Row Fields() const = 0;
    virtual void SetFields(const db::Row& row) = 0;
    virtual void ResetFields() = 0;

private:
    enum class EditMode
    {
        None,
        Adding,
        Editing,
    };

    void ReadKeys();
    // Moves on from the position to the first row that still exists and makes it current.
    void Fetch();
    QString SelectSql(const QString& what) const;
    // A text longer than kBoundTextLimit is an error both ways: never cut, never stored.
    void RefuseLongTexts(const db::Row& row, const QString& action = QStringLiteral("refused")) const;
    void EndEdit();
    void RequireOpen(const QString& action) const;
    void RequireCurrentRow(const QString& action) const;
    QString KeyName() const;

    db::Connection& m_connection;
    QString m_tableName;
    std::vector<ColumnSpec> m_columns;
    int m_keyIndex = 0;
    bool m_open = false;
    std::vector<QVariant> m_keys;
    std::size_t m_position = 0;
    EditMode m_mode = EditMode::None;
    QVariant m_editKey;
    db::Row m_editRow; // the members as Edit found them
    QString m_fetchSql;
};

// A recordset whose members are those of `Record`, bound by `TableDef<Record>`.
template <class Record> class Recordset : public Record, public RecordsetCore
{
public:
    Recordset(db::Connection& connection, const TableDef<Record>& table, const QString& tableName = {})
        : RecordsetCore(connection, tableName.isEmpty() ? table.name : tableName, ColumnSpecs(table)),
          m_table(table)
    {}
    ~Recordset() override = default;

    // Every row of the filter in the order of the sort, without opening the recordset: one statement, for
    // a list that shows thousands of rows. Throws db::DatabaseError when the table cannot be read.
    std::vector<Record> ReadAll()
    {
        std::vector<Record> rows;
        ReadEach([&](const db::Row& row) {
            SetFields(row);
            rows.push_back(static_cast<const Record&>(*this));
        });
        ResetFields();
        return rows;
    }

protected:
    db::Row Fields() const override
    {
        db::Row row;
        row.reserve(m_table.columns.size());
        for (const auto& column : m_table.columns)
            std::visit(
                [&](auto member) {
                    row.push_back(ToValue(static_cast<const Record&>(*this).*member, column));
                },
                column.member);
        return row;
    }

    void SetFields(const db::Row& row) override
    {
        for (std::size_t i = 0; i < m_table.columns.size(); ++i)
            std::visit([&](auto member) { FromValue(static_cast<Record&>(*this).*member, row[i]); },
                       m_table.columns[i].member);
    }

    void ResetFields() override { static_cast<Record&>(*this) = Record{}; }

private:
    static QVariant ToValue(const QString& text, const ColumnDef<Record>&) { return text; }
    static QVariant ToValue(std::int32_t number, const ColumnDef<Record>&) { return qint64{number}; }
    static QVariant ToValue(std::int64_t seconds, const ColumnDef<Record>&)
    {
        return db::FromSeconds(seconds);
    }
    static void FromValue(QString& text, const QVariant& value) { text = db::ToText(value); }
    static void FromValue(std::int32_t& number, const QVariant& value)
    {
        number = static_cast<std::int32_t>(db::ToNumber(value));
    }
    static void FromValue(std::int64_t& seconds, const QVariant& value) { seconds = db::ToSeconds(value); }

    const TableDef<Record>& m_table;
};

} // namespace calvetta::storage
