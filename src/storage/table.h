// A table of the schema, declared once: its columns give the CREATE statement, the SELECT list and
// the binding of each column to the member of its record that holds it.
#pragma once

#include "platform/database/connection.h"

#include <cstdint>
#include <variant>
#include <vector>

#include <QString>

namespace calvetta::storage {

using db::ColumnType;

// How the statement that creates a table is laid out; the three layouts are those of the system's
// existing databases and differ only in brackets and blanks.
enum class CreateLayout
{
    Bracketed, // [NAME] TYPE,[NAME] TYPE
    Compact,   // NAME TYPE(60) PRIMARY KEY NOT NULL,NAME TYPE (250)
    Spaced,    // NAME TYPE(250) PRIMARY KEY NOT NULL, NAME TYPE ... )
};

template <class Record> struct ColumnDef
{
    using Member = std::variant<QString Record::*, std::int32_t Record::*, std::int64_t Record::*>;

    const char* name;
    ColumnType type;
    int width; // of a Text column
    Member member;
    bool key = false;
    bool notNull = false;
};

template <class Record> struct TableDef
{
    QString name; // empty for the member tables, whose name is the list's
    CreateLayout layout;
    std::vector<ColumnDef<Record>> columns;

    const ColumnDef<Record>& keyColumn() const
    {
        for (const auto& column : columns)
            if (column.key)
                return column;
        return columns.front();
    }
};

// The type-independent view of a table that the statements are built from.
struct ColumnSpec
{
    QString name;
    ColumnType type;
    int width;
    bool key;
    bool notNull;
};

template <class Record> std::vector<ColumnSpec> ColumnSpecs(const TableDef<Record>& table)
{
    std::vector<ColumnSpec> specs;
    specs.reserve(table.columns.size());
    for (const auto& column : table.columns)
        specs.push_back(
            {QString::fromLatin1(column.name), column.type, column.width, column.key, column.notNull});
    return specs;
}

// The CREATE TABLE statement in one type form, spelled by the dialect.
QString CreateStatement(const QString& tableName, CreateLayout layout, const std::vector<ColumnSpec>& columns,
                        const db::Dialect& dialect, db::TypeForm form);

// Creates the table: the NVARCHAR form first, the TEXT form when the database refuses it, or the
// dialect's own types where it takes neither. False when the statement that ran last failed, as it
// does for a table that exists already; nothing is changed then, and `refusal` (when given) takes the
// database's words for that statement.
bool CreateTable(db::Connection& connection, const QString& tableName, CreateLayout layout,
                 const std::vector<ColumnSpec>& columns, QString* refusal = nullptr);

// The longest text that a column binds. A longer stored value is an error on reading, never cut.
inline constexpr int kBoundTextLimit = 255;

} // namespace calvetta::storage
