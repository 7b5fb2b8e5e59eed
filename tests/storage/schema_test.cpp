// The tables as they are created: their columns, the statements in each layout, the fallback to
// the TEXT spelling, and a row of every table written and read back through all of its columns.
#include "database_fixture.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"

#include <QDateTime>

namespace calvetta::storage {
namespace {

using testing::Backend;

class SchemaTest : public testing::DatabaseTest
{};

struct TableShape
{
    const char* table;
    std::vector<ColumnSpec> columns;
    std::size_t count;
    const char* first;
    const char* last;
};

TEST(Schema, TablesHaveTheirColumnsInOrderWithTheKeyFirst)
{
    const TableShape shapes[] = {
        {"TAVO9_LISTS", ColumnSpecs(ListRow::Table()), 66, "LISTID", "LISTDATE"},
        {"TAVO9_USERS", ColumnSpecs(UserRow::Table()), 12, "USERID", "USERDATE"},
        {"TAVO9_STAT", ColumnSpecs(StatRow::Table()), 17, "STATID", "STAT_RETURNED"},
        {"TAVO9_TASKS", ColumnSpecs(TaskRow::Table()), 13, "TASKID", "RECIPIENT"},
        {"member table", ColumnSpecs(MemberRow::Table()), 19, "TAVO_EMAIL", "TAVO_F14"},
    };
    for (const TableShape& shape : shapes) {
        SCOPED_TRACE(shape.table);
        ASSERT_EQ(shape.columns.size(), shape.count);
        EXPECT_EQ(shape.columns.front().name, QLatin1String(shape.first));
        EXPECT_TRUE(shape.columns.front().key && shape.columns.front().notNull);
        EXPECT_EQ(shape.columns.back().name, QLatin1String(shape.last));
        for (std::size_t i = 1; i < shape.columns.size(); ++i)
            EXPECT_FALSE(shape.columns[i].key) << shape.columns[i].name.toStdString();
    }
    // The task's three dates stand where every reader of a task expects them.
    const auto tasks = ColumnSpecs(TaskRow::Table());
    EXPECT_EQ(tasks[7].name, QLatin1String("SEND_DATE"));
    EXPECT_EQ(tasks[8].name, QLatin1String("START_DATE"));
    EXPECT_EQ(tasks[9].name, QLatin1String("END_DATE"));
}

struct StatementCase
{
    const char* what;
    QString statement;
    std::vector<QString> parts; // in this order
};

TEST(Schema, StatementsAreLaidOutPerTableInBothForms)
{
    const db::GenericDialect odbc(QStringLiteral("Other"));
    const db::PostgresDialect postgres;
    const auto lists = ColumnSpecs(ListRow::Table());
    const auto tasks = ColumnSpecs(TaskRow::Table());
    const auto members = ColumnSpecs(MemberRow::Table());
    const QString listsTable = QStringLiteral("TAVO9_LISTS"), tasksTable = QStringLiteral("TAVO9_TASKS");
    const QString memberTable = QStringLiteral("TAVO5A6B");

    const StatementCase cases[] = {
        {"lists, NVARCHAR",
         CreateStatement(listsTable, CreateLayout::Bracketed, lists, odbc, db::TypeForm::NVarChar),
         {QStringLiteral("CREATE TABLE \"TAVO9_LISTS\" (\"LISTID\" NVARCHAR(60) PRIMARY KEY NOT NULL,"
                         "\"LISTNAME\" NVARCHAR(250),"),
          QStringLiteral(",\"EXTDBSTR\" LONG NVARCHAR,"), QStringLiteral(",\"LISTDATE\" DATETIME);")}},
        {"lists, TEXT",
         CreateStatement(listsTable, CreateLayout::Bracketed, lists, odbc, db::TypeForm::Text),
         {QStringLiteral("(\"LISTID\" TEXT(60) PRIMARY KEY NOT NULL,\"LISTNAME\" TEXT(250),"),
          QStringLiteral(",\"EXTDBSTR\" LONGTEXT,")}},
        {"tasks, NVARCHAR",
         CreateStatement(tasksTable, CreateLayout::Compact, tasks, odbc, db::TypeForm::NVarChar),
         {QStringLiteral("CREATE TABLE \"TAVO9_TASKS\" (\"TASKID\" NVARCHAR(60) PRIMARY KEY NOT NULL,"
                         "\"LISTID\" NVARCHAR (60),\"USERID\" NVARCHAR (60),\"STATUS\" INTEGER,"),
          QStringLiteral(",\"RECIPIENT\" NVARCHAR (250));")}},
        {"tasks, TEXT",
         CreateStatement(tasksTable, CreateLayout::Compact, tasks, odbc, db::TypeForm::Text),
         {QStringLiteral("(\"TASKID\" TEXT(60) PRIMARY KEY NOT NULL,\"LISTID\" TEXT (60),")}},
        {"member table, TEXT",
         CreateStatement(memberTable, CreateLayout::Spaced, members, odbc, db::TypeForm::Text),
         {QStringLiteral("CREATE TABLE \"TAVO5A6B\" (\"TAVO_EMAIL\" TEXT(250) PRIMARY KEY NOT NULL, "
                         "\"TAVO_STATUS\" INTEGER NOT NULL, \"TAVO_DATE\" DATETIME, \"TAVO_RCVD\" INTEGER, "
                         "\"TAVO_F0\" TEXT(250), "),
          QStringLiteral(", \"TAVO_F14\" TEXT(250) );")}},
        {"member table, PostgreSQL",
         CreateStatement(memberTable, CreateLayout::Spaced, members, postgres, db::TypeForm::NVarChar),
         {QStringLiteral("(\"TAVO_EMAIL\" CITEXT PRIMARY KEY NOT NULL, \"TAVO_STATUS\" INTEGER NOT NULL, "
                         "\"TAVO_DATE\" TIMESTAMP, ")}},
        {"lists, PostgreSQL",
         CreateStatement(listsTable, CreateLayout::Bracketed, lists, postgres, db::TypeForm::NVarChar),
         {QStringLiteral(",\"EXTDBSTR\" CITEXT,"), QStringLiteral(",\"LISTDATE\" TIMESTAMP);")}},
    };
    for (const StatementCase& test : cases) {
        SCOPED_TRACE(test.what);
        qsizetype from = 0;
        for (const QString& part : test.parts) {
            const qsizetype at = test.statement.indexOf(part, from);
            ASSERT_GE(at, 0) << part.toStdString() << "\nin " << test.statement.toStdString();
            from = at + part.size();
        }
        EXPECT_FALSE(test.statement.contains(QLatin1Char('[')));
    }
}

// A driver that refuses the NVARCHAR spelling, as some do; everything else reaches a real database.
class NVarCharRefusingConnection final : public db::Connection
{
public:
    NVarCharRefusingConnection(db::Connection& real, bool refuse) : m_real(real), m_refuse(refuse) {}

    const db::Dialect& dialect() const override { return m_real.dialect(); }
    void Begin(db::TransactionKind kind) override { m_real.Begin(kind); }
    void Commit() override { m_real.Commit(); }
    void Rollback() override { m_real.Rollback(); }
    bool TableExists(const QString& table) override { return m_real.TableExists(table); }

    QStringList statements;

protected:
    qint64 DoExecute(const QString& sql, const db::Values& values) override
    {
        statements << sql;
        if (m_refuse && sql.contains(QLatin1String("NVARCHAR")))
            throw db::DatabaseError(QStringLiteral("syntax error near NVARCHAR"));
        return m_real.Execute(sql, values);
    }
    void DoQuery(const QString& sql, const db::Values& values,
                 const std::function<bool(const db::Row&)>& onRow) override
    {
        m_real.Query(sql, values, onRow);
    }

private:
    db::Connection& m_real;
    bool m_refuse;
};

TEST(Schema, TextFormRunsOnlyWhenNVarCharIsRefused)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "accepted");
        auto database = testing::MakeTestDatabase(Backend::Embedded);
        NVarCharRefusingConnection connection(*database.connection, refuse);

        ASSERT_TRUE(ALISTDB::CreateTable(connection));
        ASSERT_EQ(connection.statements.size(), refuse ? 2 : 1);
        EXPECT_TRUE(connection.statements.front().contains(QLatin1String("LONG NVARCHAR")));
        if (refuse) {
            EXPECT_TRUE(connection.statements.back().contains(QLatin1String("`EXTDBSTR` LONGTEXT")));
        }
        EXPECT_TRUE(database.connection->TableExists(QStringLiteral("TAVO9_LISTS")));
    }
}

TEST_P(SchemaTest, FixedTablesAreCreatedOnceAndKeepTheirRows)
{
    ASSERT_TRUE(CreateFixedTables(connection()));
    for (const char* table : {"TAVO9_LISTS", "TAVO9_TASKS", "TAVO9_USERS", "TAVO9_STAT"})
        EXPECT_TRUE(connection().TableExists(QLatin1String(table))) << table;

    ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = QStringLiteral("1A");
    lists.LISTNAME = QStringLiteral("News");
    ASSERT_TRUE(lists.Update());

    EXPECT_FALSE(CreateFixedTables(connection()));
    EXPECT_FALSE(ALISTDB::CreateTable(connection()));
    ASSERT_TRUE(lists.Requery());
    ASSERT_EQ(lists.GetRecordCount(), 1);
    EXPECT_EQ(lists.LISTNAME, QLatin1String("News"));

    ASSERT_TRUE(Database::CreateTable(connection(), QStringLiteral("TAVO1A")));
    EXPECT_FALSE(Database::CreateTable(connection(), QStringLiteral("TAVO1A")));
}

// Gives every member of the record a value of its own, derived from its position, so that a column
// bound to the wrong member or read with the wrong type shows as a mismatch.
template <class Record> Record DistinctValues(const TableDef<Record>& table)
{
    Record record;
    const std::int64_t base = QDateTime(QDate(2024, 3, 7), QTime(9, 15, 30)).toSecsSinceEpoch();
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<Value, QString>)
                    record.*member = QStringLiteral("value %1 ü").arg(n);
                else if constexpr (std::is_same_v<Value, std::int32_t>)
                    record.*member = 1000 + n;
                else
                    record.*member = base + n * 86400 + n;
            },
            table.columns[i].member);
    }
    return record;
}

template <class Record, class Set>
void ExpectRoundTrip(db::Connection& connection, const TableDef<Record>& table, const QString& tableName)
{
    SCOPED_TRACE(tableName.toStdString());
    const Record written = DistinctValues(table);
    Set set(connection);
    set.setTableName(tableName);
    ASSERT_TRUE(set.Open());
    set.AddNew();
    static_cast<Record&>(set) = written;
    ASSERT_TRUE(set.Update());
    ASSERT_TRUE(set.Requery());
    ASSERT_EQ(set.GetRecordCount(), 1);
    for (const auto& column : table.columns)
        std::visit(
            [&](auto member) {
                EXPECT_EQ(static_cast<const Record&>(set).*member, written.*member) << column.name;
            },
            column.member);
}

TEST_P(SchemaTest, EveryColumnOfEveryTableKeepsItsValue)
{
    ASSERT_TRUE(CreateFixedTables(connection()));
    ASSERT_TRUE(Database::CreateTable(connection(), QStringLiteral("TAVO1A")));
    ExpectRoundTrip<ListRow, ALISTDB>(connection(), ListRow::Table(), QStringLiteral("TAVO9_LISTS"));
    ExpectRoundTrip<UserRow, AUSERDB>(connection(), UserRow::Table(), QStringLiteral("TAVO9_USERS"));
    ExpectRoundTrip<StatRow, ASTATDB>(connection(), StatRow::Table(), QStringLiteral("TAVO9_STAT"));
    ExpectRoundTrip<TaskRow, ATASKS>(connection(), TaskRow::Table(), QStringLiteral("TAVO9_TASKS"));
    ExpectRoundTrip<MemberRow, Database>(connection(), MemberRow::Table(), QStringLiteral("TAVO1A"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::storage
