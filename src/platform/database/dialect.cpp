#include "platform/database/dialect.h"

#include <QStringList>

namespace calvetta::db {

namespace {

QString QuoteWith(const QString& identifier, const QString& quote)
{
    QString quoted = identifier;
    quoted.replace(quote, quote + quote);
    return quote + quoted + quote;
}

} // namespace

QString Dialect::QuoteIdentifier(const QString& identifier) const
{
    return QuoteWith(identifier, QStringLiteral("\""));
}

QString SqliteDialect::QuoteIdentifier(const QString& identifier) const
{
    return QuoteWith(identifier, QStringLiteral("`"));
}

QString GenericDialect::QuoteIdentifier(const QString& identifier) const
{
    const QString quote = m_quote.trimmed();
    return quote.isEmpty() ? identifier : QuoteWith(identifier, quote);
}

QString Dialect::TypeName(ColumnType type, int width, TypeForm form) const
{
    const bool nvarchar = form == TypeForm::NVarChar;
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("%1(%2)")
            .arg(nvarchar ? QLatin1String("NVARCHAR") : QLatin1String("TEXT"))
            .arg(width);
    case ColumnType::LongText:
        return nvarchar ? QStringLiteral("LONG NVARCHAR") : QStringLiteral("LONGTEXT");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    }
    return {};
}

QString SqliteDialect::TypeName(ColumnType type, int width, TypeForm form) const
{
    // Text compares without regard to case, as on the databases the stored formats come from.
    const QString name = Dialect::TypeName(type, width, form);
    if (type == ColumnType::Text || type == ColumnType::LongText)
        return name + QLatin1String(" COLLATE NOCASE");
    return name;
}

QString PostgresDialect::TypeName(ColumnType type, int, TypeForm) const
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::LongText:
        return QStringLiteral("CITEXT");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::DateTime:
        return QStringLiteral("TIMESTAMP");
    }
    return {};
}

QStringList PostgresDialect::PrepareStatements() const
{
    return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
}

} // namespace calvetta::db
