// The connection on each back end: what goes in comes out, text compares without regard to case, errors
// are errors, and a read-only transaction is read-only.
#include "platform/database/backends.h"
#include "platform/database/connect_string.h"
#include "support/postgres_server.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>

namespace calvetta::db {
namespace {

using testing::Backend;

class DatabaseTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        m_database = testing::MakeTestDatabase(GetParam());
        const Dialect& dialect = db().dialect();
        db().Execute(QStringLiteral("CREATE TABLE members (email %1 PRIMARY KEY NOT NULL, status %2, "
                                    "joined %3, note %4, number %2)")
                         .arg(dialect.TypeName(ColumnType::Text, 250, TypeForm::Text),
                              dialect.TypeName(ColumnType::Integer, 0, TypeForm::Text),
                              dialect.TypeName(ColumnType::DateTime, 0, TypeForm::Text),
                              dialect.TypeName(ColumnType::LongText, 0, TypeForm::Text)));
    }

    Connection& db() { return *m_database.connection; }

    void AddMember(const QString& email, const QVariant& status = qint64(0), const QVariant& joined = {},
                   const QVariant& note = {})
    {
        db().Execute(QStringLiteral("INSERT INTO members (email, status, joined, note) VALUES (?, ?, ?, ?)"),
                     {email, status, joined, note});
    }

    qint64 Count(const QString& where = QStringLiteral("1 = 1"), const Values& values = {})
    {
        return ToNumber(
            db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM members WHERE ") + where, values));
    }

    testing::TestDatabase m_database;
};

TEST_P(DatabaseTest, BoundTextsComeBackAsTheyWent)
{
    const QStringList texts = {
        QStringLiteral("o'brien@example.org"),         QStringLiteral("quotes: ' '' \" \"\" ` [x] \\ \\' %_"),
        QStringLiteral("x'); DROP TABLE members; --"), QStringLiteral("Grüße aus Köln, 日本語, 😀"),
        QStringLiteral("lines\nand\ttabs\r\n"),
    };
    for (const QString& text : texts)
        AddMember(text, qint64(7), {}, text);
    for (const QString& text : texts) {
        const std::vector<Row> rows =
            db().QueryAll(QStringLiteral("SELECT email, note, status FROM members WHERE email = ?"), {text});
        ASSERT_EQ(rows.size(), 1u) << text.toStdString();
        EXPECT_EQ(ToText(rows[0][0]), text);
        EXPECT_EQ(ToText(rows[0][1]), text);
        EXPECT_EQ(ToNumber(rows[0][2]), 7);
    }
    EXPECT_EQ(Count(), texts.size());
}

TEST_P(DatabaseTest, NumbersKeepTheirSignAndSize)
{
    const std::vector<qint64> numbers = {0, -1, 2147483647, -2147483647 - 1};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        AddMember(QStringLiteral("n%1@example.org").arg(i), numbers[i]);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(ToNumber(db().QueryValue(QStringLiteral("SELECT status FROM members WHERE email = ?"),
                                           {QStringLiteral("n%1@example.org").arg(i)})),
                  numbers[i]);
    EXPECT_EQ(Count(QStringLiteral("status < ?"), {qint64(0)}), 2);
}

TEST_P(DatabaseTest, TextComparesWithoutRegardToCase)
{
    AddMember(QStringLiteral("Ann.Smith@Example.ORG"));
    AddMember(QStringLiteral("back\\slash@example.org"));
    const QString like = QStringLiteral("email LIKE ?") + db().dialect().LikeSuffix();
    EXPECT_EQ(Count(QStringLiteral("email = ?"), {QStringLiteral("ann.smith@example.org")}), 1);
    EXPECT_EQ(Count(like, {QStringLiteral("ANN.%")}), 1);
    // A backslash in a pattern is an ordinary character, not an escape.
    EXPECT_EQ(Count(like, {QStringLiteral("BACK\\%")}), 1);
    // The key is unique without regard to case too: one member per address.
    EXPECT_THROW(AddMember(QStringLiteral("ANN.SMITH@example.org")), DatabaseError);
}

TEST_P(DatabaseTest, NullReadsAsEmptyTextAndZero)
{
    AddMember(QStringLiteral("null@example.org"), QVariant(), QVariant(), QString());
    const std::vector<Row> rows = db().QueryAll(QStringLiteral("SELECT note, status, joined FROM members"));
    ASSERT_EQ(rows.size(), 1u);
    for (const QVariant& value : rows[0])
        EXPECT_TRUE(value.isNull());
    EXPECT_EQ(ToText(rows[0][0]), QString());
    EXPECT_EQ(ToNumber(rows[0][1]), 0);
    EXPECT_EQ(ToSeconds(rows[0][2]), 0);
    // A null QString is stored as NULL on both back ends, as Qt's own driver does.
    EXPECT_EQ(Count(QStringLiteral("note IS NULL")), 1);
}

TEST_P(DatabaseTest, DatesRoundTripAsLocalTimeAndSortInTimeOrder)
{
    const QDateTime winter(QDate(2024, 1, 15), QTime(8, 30, 5));
    const QDateTime summer(QDate(2024, 7, 1), QTime(23, 59, 59));
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(0, 0, 0));
    AddMember(QStringLiteral("summer@example.org"), qint64(0), FromSeconds(summer.toSecsSinceEpoch()));
    AddMember(QStringLiteral("winter@example.org"), qint64(0), winter);
    AddMember(QStringLiteral("leap@example.org"), qint64(0), leapDay);

    std::vector<std::int64_t> read;
    std::vector<QString> order;
    db().Query(QStringLiteral("SELECT email, joined FROM members ORDER BY joined ASC"), {},
               [&](const Row& row) {
                   order.push_back(ToText(row[0]));
                   read.push_back(ToSeconds(row[1]));
                   return true;
               });
    EXPECT_EQ(order,
              (std::vector<QString>{QStringLiteral("winter@example.org"), QStringLiteral("leap@example.org"),
                                    QStringLiteral("summer@example.org")}));
    EXPECT_EQ(read, (std::vector<std::int64_t>{winter.toSecsSinceEpoch(), leapDay.toSecsSinceEpoch(),
                                               summer.toSecsSinceEpoch()}));
    EXPECT_EQ(Count(QStringLiteral("joined < ?"), {summer}), 2);
    // The database holds the local wall-clock time, which other programs read as it stands.
    const QString stored = ToText(db().QueryValue(
        GetParam() == Backend::Embedded ? QStringLiteral("SELECT joined FROM members WHERE email = ?")
                                        : QStringLiteral("SELECT to_char(joined, 'YYYY-MM-DD HH24:MI:SS') "
                                                         "FROM members WHERE email = ?"),
        {QStringLiteral("winter@example.org")}));
    EXPECT_EQ(stored, QStringLiteral("2024-01-15 08:30:05"));
}

TEST_P(DatabaseTest, LongTextsComeBackUncut)
{
    // Multi-byte characters everywhere, so that pieces of any size end inside one of them somewhere.
    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("é😀x");
    text.truncate(10000);
    AddMember(text, qint64(0), {}, text);
    const std::vector<Row> rows = db().QueryAll(QStringLiteral("SELECT email, note FROM members"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ToText(rows[0][0]), text);
    EXPECT_EQ(ToText(rows[0][1]), text);
}

TEST_P(DatabaseTest, FailedStatementsThrowAndLeaveTheConnectionUsable)
{
    AddMember(QStringLiteral("kept@example.org"));
    const QStringList failing = {
        QStringLiteral("SELEC email FROM members"),
        QStringLiteral("SELECT email FROM no_such_table"),
        QStringLiteral("INSERT INTO members (email, status) VALUES ('kept@example.org', 1)"),
        // A table that exists already: the schema relies on this failing to leave the rows alone.
        QStringLiteral("CREATE TABLE members (email INTEGER)"),
    };
    for (const QString& sql : failing) {
        EXPECT_THROW(db().Execute(sql), DatabaseError) << sql.toStdString();
        EXPECT_EQ(Count(), 1) << sql.toStdString();
    }
}

// Tables are created in the NVARCHAR form, then in the TEXT form, then in the types of the dialect; each
// refusal must be an error that leaves the connection usable.
TEST_P(DatabaseTest, CreateFormsAreTakenOrRefusedWhole)
{
    const bool ownTypes = GetParam() == Backend::Postgres;
    const QStringList forms = {
        QStringLiteral(
            "CREATE TABLE t1 (a NVARCHAR(60) PRIMARY KEY NOT NULL,b NVARCHAR (250),c LONG NVARCHAR);"),
        QStringLiteral("CREATE TABLE t2 (a TEXT(60) PRIMARY KEY NOT NULL,b TEXT (250),c LONGTEXT);"),
    };
    for (const QString& sql : forms) {
        if (ownTypes)
            EXPECT_THROW(db().Execute(sql), DatabaseError) << sql.toStdString();
        else
            EXPECT_NO_THROW(db().Execute(sql)) << sql.toStdString();
    }
    EXPECT_EQ(db().TableExists(QStringLiteral("t1")), !ownTypes);
    EXPECT_EQ(db().dialect().HasOwnTypes(), ownTypes);
    AddMember(QStringLiteral("after@example.org"));
    EXPECT_EQ(Count(), 1);
}

TEST_P(DatabaseTest, ChangedRowsAreCounted)
{
    AddMember(QStringLiteral("a@example.org"));
    AddMember(QStringLiteral("b@example.org"));
    EXPECT_EQ(db().Execute(QStringLiteral("UPDATE members SET status = ?"), {qint64(1)}), 2);
    EXPECT_EQ(db().Execute(QStringLiteral("DELETE FROM members WHERE email = ?"), {QStringLiteral("none")}),
              0);
}

TEST_P(DatabaseTest, ReadOnlyTransactionRefusesWritesAndEndsCleanly)
{
    AddMember(QStringLiteral("stays@example.org"));
    const QStringList writes = {
        QStringLiteral("DELETE FROM members"),
        // A write stacked behind a query: some drivers run both, so the transaction must stop it.
        QStringLiteral("SELECT email FROM members; DELETE FROM members"),
    };
    for (const QString& sql : writes) {
        Transaction transaction(db(), TransactionKind::ReadOnly);
        EXPECT_EQ(Count(), 1);
        EXPECT_THROW(db().QueryAll(sql), DatabaseError) << sql.toStdString();
    }
    EXPECT_EQ(Count(), 1);
    // Once it has ended, the connection writes again.
    AddMember(QStringLiteral("later@example.org"));
    EXPECT_EQ(Count(), 2);
}

TEST_P(DatabaseTest, WriteTransactionCommitsOrRollsBack)
{
    {
        Transaction transaction(db(), TransactionKind::Write);
        AddMember(QStringLiteral("dropped@example.org"));
    }
    {
        Transaction transaction(db(), TransactionKind::Write);
        AddMember(QStringLiteral("kept@example.org"));
        transaction.Commit();
    }
    const auto other = m_database.Reconnect();
    EXPECT_EQ(ToText(other->QueryValue(QStringLiteral("SELECT email FROM members"))),
              QStringLiteral("kept@example.org"));
    EXPECT_EQ(ToNumber(other->QueryValue(QStringLiteral("SELECT COUNT(*) FROM members"))), 1);
}

TEST_P(DatabaseTest, RowHandlerMayQueryTheSameConnection)
{
    for (const char* email : {"a@example.org", "b@example.org", "c@example.org"})
        AddMember(QLatin1String(email));
    const QString byEmail = QStringLiteral("SELECT email FROM members WHERE email >= ? ORDER BY email");
    QStringList seen;
    db().Query(byEmail, {QStringLiteral("a")}, [&](const Row& row) {
        // The same statement again while its first run is still being read.
        seen << ToText(row[0]) + QLatin1Char('/') + ToText(db().QueryValue(byEmail, {ToText(row[0])}));
        return true;
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a@example.org/a@example.org"),
                                 QStringLiteral("b@example.org/b@example.org"),
                                 QStringLiteral("c@example.org/c@example.org")}));
    int rows = 0;
    db().Query(byEmail, {QStringLiteral("a")}, [&](const Row&) { return ++rows < 2; });
    EXPECT_EQ(rows, 2);
}

TEST_P(DatabaseTest, TableExistsWithoutRegardToCase)
{
    EXPECT_TRUE(db().TableExists(QStringLiteral("MEMBERS")));
    EXPECT_TRUE(db().TableExists(QStringLiteral("members")));
    EXPECT_FALSE(db().TableExists(QStringLiteral("member")));
    EXPECT_FALSE(db().TableExists(QStringLiteral("m_mbers")));
}

TEST_P(DatabaseTest, DialectMatchesTheBackEnd)
{
    EXPECT_EQ(db().dialect().name(),
              GetParam() == Backend::Embedded ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, testing::kAllBackends, testing::BackendName);

TEST(EmbeddedDatabase, OpeningAMissingFileFailsAndCreatesNothing)
{
    testing::TempFolder folder;
    const QString file = folder.Path(QStringLiteral("missing.accdb"));
    EXPECT_THROW(Connection::Open(EmbeddedConnectString(file)), DatabaseError);
    // The back end itself refuses too, should the file vanish between the check and the open.
    EXPECT_THROW(OpenSqlite(file, OpenMode::Existing), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(EmbeddedDatabase, NewFileIsPrivateAndCannotBeCreatedTwice)
{
    testing::TempFolder folder;
    const QString file = folder.Path(QStringLiteral("new.accdb"));
    Connection::CreateEmbedded(file)->Execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_THROW(Connection::CreateEmbedded(file), DatabaseError);
    EXPECT_TRUE(Connection::Open(EmbeddedConnectString(file))->TableExists(QStringLiteral("T")));
}

TEST(EmbeddedDatabase, AFileThatIsNoDatabaseIsAnError)
{
    testing::TempFolder folder;
    const QString file = folder.Path(QStringLiteral("garbage.accdb"));
    testing::WriteBytes(file, QByteArray(4096, 'x'));
    EXPECT_THROW(Connection::Open(EmbeddedConnectString(file)), DatabaseError);
}

TEST(OdbcDatabase, ErrorTextsNeverHoldThePassword)
{
    testing::PostgresServer& server = testing::PostgresServer::Instance();
    const QString password = QStringLiteral("Sekr3t;Pass}}word");
    const QStringList refused = {
        server.ConnectString(QStringLiteral("postgres"), QStringLiteral("wrong-Sekr3t")),
        server.ConnectString(QStringLiteral("postgres"), QLatin1Char('{') + password + QLatin1Char('}')),
        server.ConnectString(QStringLiteral("no_such_database")),
        QStringLiteral("DRIVER={No Such Driver};SERVER=127.0.0.1;UID=x;Password=Sekr3t"),
        QStringLiteral("junk;PWD=Sekr3t;DSN=none"),
    };
    for (const QString& connectString : refused) {
        try {
            Connection::Open(connectString);
            ADD_FAILURE() << "opened " << MaskPassword(connectString).toStdString();
        } catch (const DatabaseError& error) {
            EXPECT_FALSE(error.message().contains(QLatin1String("Sekr3t"))) << error.what();
            EXPECT_FALSE(error.message().contains(server.password())) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String("***"))) << error.what();
        }
    }
}

// A linked list's members live in someone else's database: reading them must leave it as it was.
TEST(OdbcDatabase, ConnectingInstallsNothing)
{
    testing::PostgresServer& server = testing::PostgresServer::Instance();
    const auto connection = Connection::Open(server.ConnectString(server.CreateDatabase()));
    EXPECT_EQ(
        ToNumber(connection->QueryValue(QStringLiteral("SELECT COUNT(*) FROM pg_extension WHERE extname = ?"),
                                        {QStringLiteral("citext")})),
        0);
}

} // namespace
} // namespace calvetta::db
