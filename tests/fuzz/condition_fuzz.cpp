// Feeds arbitrary text to the member-condition reader for both dialects. What it accepts is read again
// here as the databases read SQL: outside quoted texts and names it must hold no statement separator,
// no comment, no dollar quote and no zero character, no quoted text may hold a backslash, and the
// parentheses around the whole must close only at its end. An accepted condition that breaks any of
// that could widen or end the query around it.
#include "platform/database/condition.h"
#include "platform/database/dialect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The end of the quoted part that starts at `at`, a doubled quote standing for one.
qsizetype QuotedEnd(const QString& sql, qsizetype at)
{
    const QChar quote = sql[at];
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (quote == QLatin1Char('\''))
            Require(sql[i] != QLatin1Char('\\'));
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i;
    }
    std::abort(); // a quote left open swallows the rest of the query
}

void CheckAccepted(const QString& sql)
{
    if (sql.isEmpty())
        return;
    Require(sql.front() == QLatin1Char('('));
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QStringView rest = QStringView(sql).mid(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            i = QuotedEnd(sql, i);
            continue;
        }
        Require(c != QLatin1Char(';') && c != QLatin1Char('#') && c != QLatin1Char('$') && !c.isNull());
        Require(!rest.startsWith(QLatin1String("--")) && !rest.startsWith(QLatin1String("/*")));
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')'))
            --depth;
        // The outer parenthesis closes at the very end, and no other closes below it.
        Require(depth > 0 || i == sql.size() - 1);
    }
    Require(depth == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString condition =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const calvetta::db::SqliteDialect sqlite;
    static const calvetta::db::PostgresDialect postgres;
    for (const calvetta::db::Dialect* dialect : {static_cast<const calvetta::db::Dialect*>(&sqlite),
                                                 static_cast<const calvetta::db::Dialect*>(&postgres)}) {
        const auto result = calvetta::db::TranslateCondition(condition, *dialect);
        if (const QString* sql = std::get_if<QString>(&result))
            CheckAccepted(*sql);
    }
    return 0;
}
