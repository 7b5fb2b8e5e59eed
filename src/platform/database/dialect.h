// What differs between the databases that the system speaks to: quoting, column types, and how text
// compares without regard to case.
#pragma once

#include <utility>

#include <QString>
#include <QStringList>

namespace calvetta::db {

enum class ColumnType
{
    Text,     // text of a width, compared without regard to case
    LongText, // text without a width
    Integer,  // 32-bit signed
    DateTime, // local date and time
};

// The two spellings of the text types in which the system's tables are created; a database that
// accepts neither gets the types of its dialect.
enum class TypeForm
{
    NVarChar, // NVARCHAR(n), LONG NVARCHAR
    Text,     // TEXT(n), LONGTEXT
};

class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;

    // The identifier in the quotes of this database; a quote inside is doubled.
    virtual QString QuoteIdentifier(const QString& identifier) const;

    // The column type as a CREATE TABLE statement spells it in the given form.
    virtual QString TypeName(ColumnType type, int width, TypeForm form) const;

    // True when the database takes neither form and TypeName ignores the form.
    virtual bool HasOwnTypes() const { return false; }

    // What follows LIKE ? so that no character of the pattern escapes.
    virtual QString LikeSuffix() const { return {}; }

    // The statements that make a new database ready for the system's tables (extensions, pragmas).
    // They run before tables are created, never on connecting: a linked list's database is someone
    // else's, and reading its members must change nothing in it.
    virtual QStringList PrepareStatements() const { return {}; }

    // The statement that makes a transaction just begun refuse writes, where the database needs one.
    virtual QString ReadOnlyStatement() const { return {}; }
};

class SqliteDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    // Backquotes: SQLite takes a double-quoted name that names no column for a text, so a mistyped
    // field in a condition would compare two texts and could match every member.
    QString QuoteIdentifier(const QString& identifier) const override;
    QString TypeName(ColumnType type, int width, TypeForm form) const override;
};

class PostgresDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString TypeName(ColumnType type, int width, TypeForm form) const override;
    bool HasOwnTypes() const override { return true; }
    QString LikeSuffix() const override { return QStringLiteral(" ESCAPE ''"); }
    QStringList PrepareStatements() const override;
    QString ReadOnlyStatement() const override { return QStringLiteral("SET TRANSACTION READ ONLY"); }
};

// Any other ODBC database: the two forms as they stand, identifiers in the quote that its driver
// names (a blank for none).
class GenericDialect final : public Dialect
{
public:
    explicit GenericDialect(QString name, QString quote = QStringLiteral("\""))
        : m_name(std::move(name)), m_quote(std::move(quote))
    {}
    QString name() const override { return m_name; }
    QString QuoteIdentifier(const QString& identifier) const override;

private:
    QString m_name;
    QString m_quote;
};

} // namespace calvetta::db
