// CREATE TABLE in the layouts of the system's existing databases. Every name is quoted by the
// dialect: the brackets of the bracketed layout are one database's quoting, not part of the name.
#include "storage/table.h"

#include <QStringList>

namespace calvetta::storage {

namespace {

struct LayoutSpelling
{
    QLatin1String separator;
    QLatin1String ending;
    bool blankBeforeWidth; // "TEXT (250)" for every text column but the key
};

LayoutSpelling SpellingOf(CreateLayout layout)
{
    switch (layout) {
    case CreateLayout::Bracketed:
        return {QLatin1String(","), QLatin1String(");"), false};
    case CreateLayout::Compact:
        return {QLatin1String(","), QLatin1String(");"), true};
    case CreateLayout::Spaced:
        return {QLatin1String(", "), QLatin1String(" );"), false};
    }
    return {QLatin1String(","), QLatin1String(");"), false};
}

QString ColumnDefinition(const ColumnSpec& column, const LayoutSpelling& spelling, const db::Dialect& dialect,
                         db::TypeForm form)
{
    QString type = dialect.TypeName(column.type, column.width, form);
    if (spelling.blankBeforeWidth && !column.key && column.type == ColumnType::Text) {
        const auto width = type.indexOf(QLatin1Char('('));
        if (width > 0 && type.at(width - 1) != QLatin1Char(' '))
            type.insert(width, QLatin1Char(' '));
    }
    QString definition = dialect.QuoteIdentifier(column.name) + QLatin1Char(' ') + type;
    if (column.key)
        definition += QLatin1String(" PRIMARY KEY NOT NULL");
    else if (column.notNull)
        definition += QLatin1String(" NOT NULL");
    return definition;
}

bool TryExecute(db::Connection& connection, const QString& statement, QString* refusal = nullptr)
{
    try {
        connection.Execute(statement);
        return true;
    } catch (const db::DatabaseError& error) {
        if (refusal)
            *refusal = error.message();
        return false;
    }
}

} // namespace

QString CreateStatement(const QString& tableName, CreateLayout layout, const std::vector<ColumnSpec>& columns,
                        const db::Dialect& dialect, db::TypeForm form)
{
    const LayoutSpelling spelling = SpellingOf(layout);
    QStringList definitions;
    for (const ColumnSpec& column : columns)
        definitions << ColumnDefinition(column, spelling, dialect, form);
    return QLatin1String("CREATE TABLE ") + dialect.QuoteIdentifier(tableName) + QLatin1String(" (") +
           definitions.join(spelling.separator) + spelling.ending;
}

bool CreateTable(db::Connection& connection, const QString& tableName, CreateLayout layout,
                 const std::vector<ColumnSpec>& columns, QString* refusal)
{
    const db::Dialect& dialect = connection.dialect();
    if (dialect.HasOwnTypes()) {
        // Such a database needs its extensions before its types can be used; the statements are
        // idempotent, and a failure among them shows in the CREATE that follows.
        for (const QString& statement : dialect.PrepareStatements())
            TryExecute(connection, statement);
        return TryExecute(connection,
                          CreateStatement(tableName, layout, columns, dialect, db::TypeForm::NVarChar),
                          refusal);
    }
    if (TryExecute(connection, CreateStatement(tableName, layout, columns, dialect, db::TypeForm::NVarChar)))
        return true;
    return TryExecute(connection, CreateStatement(tableName, layout, columns, dialect, db::TypeForm::Text),
                      refusal);
}

} // namespace calvetta::storage
