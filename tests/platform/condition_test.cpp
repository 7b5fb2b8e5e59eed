// Member conditions: what is accepted and how it is translated, what is refused, and that an accepted
// condition can only narrow the query around it.
#include "platform/database/condition.h"
#include "platform/database/connection.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace calvetta::db {
namespace {

QString Translated(const QString& condition, const Dialect& dialect = PostgresDialect())
{
    const auto result = TranslateCondition(condition, dialect);
    if (const auto* error = std::get_if<ConditionError>(&result))
        return QStringLiteral("refused: ") + error->reason;
    return std::get<QString>(result);
}

TEST(Condition, AcceptedConditionsAreTranslatedAndWrapped)
{
    const struct
    {
        const char* condition;
        const char* sql;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"TAVO_STATUS = 0", "(TAVO_STATUS = 0)"},
        {"[First Name] = 'Ann' AND TAVO_STATUS = 0", "(\"First Name\" = 'Ann' AND TAVO_STATUS = 0)"},
        {"([a] = 1 OR [b] = 2) AND ([c] IN (1, 2))", "((\"a\" = 1 OR \"b\" = 2) AND (\"c\" IN (1, 2)))"},
        // Inside quotes nothing is special, and a doubled quote does not end the text.
        {"[Note] = 'O''Hara; -- /* [x] $1 # `y` (' ", "(\"Note\" = 'O''Hara; -- /* [x] $1 # `y` (')"},
        {"\"Zip \"\"Code\"\"\" LIKE '12%'", "(\"Zip \"\"Code\"\"\" LIKE '12%')"},
        {"[Sales 2024] > 10 - 2 * 3 / 1", "(\"Sales 2024\" > 10 - 2 * 3 / 1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translated(QString::fromUtf8(c.condition)), QString::fromUtf8(c.sql)) << c.condition;
}

TEST(Condition, BracketedNamesTakeTheQuotesOfTheDialect)
{
    EXPECT_EQ(Translated(QStringLiteral("[First Name] = 'x'"),
                         GenericDialect(QStringLiteral("Other"), QStringLiteral("`"))),
              QStringLiteral("(`First Name` = 'x')"));
    EXPECT_EQ(Translated(QStringLiteral("[Name] = 'x'"),
                         GenericDialect(QStringLiteral("Plain"), QStringLiteral(" "))),
              QStringLiteral("(Name = 'x')"));
    EXPECT_EQ(Translated(QStringLiteral("[First Name] = 'x'"), SqliteDialect()),
              QStringLiteral("(`First Name` = 'x')"));
}

// On SQLite a double-quoted name that names no column is taken for a text; a backquoted one is an error.
TEST(Condition, AMistypedNameOnTheEmbeddedDatabaseIsAnErrorNotAText)
{
    const testing::TempFolder folder;
    auto database = Connection::CreateEmbedded(folder.Path(QStringLiteral("t.db")));
    database->Execute(QStringLiteral("CREATE TABLE M (EMAIL TEXT)"));
    database->Execute(QStringLiteral("INSERT INTO M VALUES ('a@example.org')"));
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM M WHERE ") +
                        Translated(QStringLiteral("[EMIAL] <> ''"), database->dialect());
    try {
        database->QueryValue(sql);
        ADD_FAILURE() << "a name that no column has was taken";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.StatementRefused()) << error.what();
    }
}

TEST(Condition, RefusedConditionsSayWhy)
{
    const struct
    {
        const char* condition;
        const char* reason;
    } cases[] = {
        {"a = 1; DELETE FROM t", "semicolon"},
        {"a = 1 -- rest", "comment"},
        {"a = 1 /* rest */", "comment"},
        {"a = 1 # rest", "comment"},
        {"(a = 1", "opening parenthesis is not closed"},
        {"a = 1)", "closing parenthesis has no opening"},
        {"a = 'open", "single quotes is not closed"},
        {"\"open = 1", "double quotes is not closed"},
        {"[open = 1", "brackets is not closed"},
        {"a] = 1", "closing bracket has no opening"},
        {"[] = 1", "brackets is empty"},
        {"[a;b] = 1", "name in brackets may hold no"},
        {"[a'b] = 1", "name in brackets may hold no"},
        // Read differently by databases that escape with a backslash or quote with dollars or backquotes.
        {"a = 'x\\'' ; DROP TABLE t; --'", "backslash"},
        {"a = $$'$$; DROP TABLE t; --'", "dollar sign"},
        {"`a'` = 1; DROP TABLE t; --'", "Backquotes"},
    };
    for (const auto& c : cases) {
        const QString result = Translated(QString::fromUtf8(c.condition));
        EXPECT_TRUE(result.startsWith(QLatin1String("refused: ")))
            << c.condition << " gave " << result.toStdString();
        EXPECT_TRUE(result.contains(QLatin1String(c.reason)))
            << c.condition << " gave " << result.toStdString();
    }
}

class ConditionOnDatabaseTest : public ::testing::TestWithParam<testing::Backend>
{};

// The query around a condition selects one owner's rows; no condition may reach the other's or change them.
TEST_P(ConditionOnDatabaseTest, CannotWidenOrStack)
{
    testing::TestDatabase database = testing::MakeTestDatabase(GetParam());
    Connection& db = *database.connection;
    db.Execute(QStringLiteral("CREATE TABLE t (owner INTEGER, name %1)")
                   .arg(db.dialect().TypeName(ColumnType::Text, 250, TypeForm::Text)));
    for (qint64 owner : {1, 1, 2})
        db.Execute(QStringLiteral("INSERT INTO t (owner, name) VALUES (?, ?)"), {owner, QStringLiteral("x")});
    const auto countForOwnerOne = [&](const QString& condition) -> std::optional<qint64> {
        const auto sql = TranslateCondition(condition, db.dialect());
        if (!std::holds_alternative<QString>(sql))
            return std::nullopt;
        Transaction transaction(db, TransactionKind::ReadOnly);
        return ToNumber(db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM t WHERE owner = 1 AND ") +
                                      std::get<QString>(sql)));
    };

    EXPECT_EQ(countForOwnerOne(QStringLiteral("[name] = 'x'")), 2);
    // Wrapped in parentheses, an OR stays inside the condition.
    EXPECT_EQ(countForOwnerOne(QStringLiteral("1=1 OR 1=1")), 2);
    EXPECT_EQ(countForOwnerOne(QStringLiteral("[name] = 'y' OR owner = 2")), 0);
    for (const char* attack : {"1=1) OR (1=1", "x'; DROP TABLE t; --", "1=1; DELETE FROM t",
                               "name = 'x'; DROP TABLE t", "1=1 OR 1=1 --"})
        EXPECT_EQ(countForOwnerOne(QLatin1String(attack)), std::nullopt) << attack;
    EXPECT_EQ(ToNumber(db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM t"))), 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConditionOnDatabaseTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::db
