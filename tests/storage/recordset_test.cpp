// Walking, changing and failing recordsets, as every program walks the tables.
#include "database_fixture.h"
#include "storage/recordsets.h"

#include <QDateTime>

namespace calvetta::storage {
namespace {

class RecordsetTest : public testing::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(CreateFixedTables(connection()));
    }

    void AddList(const QString& id, const QString& name, const QString& connectString = {})
    {
        ALISTDB lists(connection());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = id;
        lists.LISTNAME = name;
        lists.EXTDBSTR = connectString;
        ASSERT_TRUE(lists.Update());
    }

    // Rows written past the recordset, as another program or a hand edit would leave them.
    void InsertListDirectly(const QString& id, const QString& connectString)
    {
        connection().Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                 .arg(connection().Quote(QStringLiteral("TAVO9_LISTS")),
                                      connection().Quote(QStringLiteral("LISTID")),
                                      connection().Quote(QStringLiteral("EXTDBSTR"))),
                             {id, connectString});
    }

    QStringList ListNamesInOrder(ALISTDB& lists)
    {
        QStringList names;
        while (!lists.IsEOF()) {
            names << lists.LISTNAME;
            lists.MoveNext();
        }
        return names;
    }
};

std::int64_t At(int day, int hour)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, 30)).toSecsSinceEpoch();
}

TEST_P(RecordsetTest, TasksKeepTheirThreeDatesAndComeInOrderOfDueTime)
{
    struct Task
    {
        const char* id;
        std::int64_t due, started, ended;
    };
    const Task written[] = {
        {"C", At(9, 8), At(9, 9), At(9, 10)},
        {"A", At(3, 8), At(4, 9), At(5, 10)},
        {"B", At(6, 23), 0, 0}, // waiting: never started
        {"D", 0, 0, 0},         // no due time is the earliest, on every back end
    };
    ATASKS tasks(connection());
    ASSERT_TRUE(tasks.OpenBySendDate());
    for (const Task& task : written) {
        tasks.AddNew();
        tasks.TASKID = QLatin1String(task.id);
        tasks.SEND_DATE = task.due;
        tasks.START_DATE = task.started;
        tasks.END_DATE = task.ended;
        ASSERT_TRUE(tasks.Update());
    }

    ASSERT_TRUE(tasks.OpenBySendDate());
    for (const int expected : {3, 1, 2, 0}) {
        ASSERT_FALSE(tasks.IsEOF());
        const Task& task = written[expected];
        EXPECT_EQ(tasks.TASKID, QLatin1String(task.id));
        EXPECT_EQ(tasks.SEND_DATE, task.due);
        EXPECT_EQ(tasks.START_DATE, task.started);
        EXPECT_EQ(tasks.END_DATE, task.ended);
        tasks.MoveNext();
    }
    EXPECT_TRUE(tasks.IsEOF());
}

TEST_P(RecordsetTest, AMissingTableDoesNotOpen)
{
    ALISTDB lists(connection());
    lists.setTableName(QStringLiteral("NO_SUCH_TABLE"));
    EXPECT_FALSE(lists.OpenTable());
    EXPECT_FALSE(lists.IsOpen());
    EXPECT_THROW(lists.MoveNext(), db::DatabaseError);
    EXPECT_THROW(lists.Edit(), db::DatabaseError);
}

TEST_P(RecordsetTest, AnEmptySelectionIsAtBothEnds)
{
    ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());
    EXPECT_TRUE(lists.IsBOF());
    EXPECT_TRUE(lists.IsEOF());
    EXPECT_THROW(lists.MoveNext(), db::DatabaseError);
    EXPECT_THROW(lists.Delete(), db::DatabaseError);
    EXPECT_THROW(lists.Update(), db::DatabaseError); // neither AddNew nor Edit
}

TEST_P(RecordsetTest, ReopeningTakesTheCurrentFilterAndSort)
{
    AddList(QStringLiteral("1"), QStringLiteral("Beta"));
    AddList(QStringLiteral("2"), QStringLiteral("alpha"));
    AddList(QStringLiteral("3"), QStringLiteral("Gamma"));

    ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());
    EXPECT_EQ(ListNamesInOrder(lists), testing::Texts({"Beta", "alpha", "Gamma"}));

    // Names sort without regard to case, as the lists view shows them.
    lists.m_sort = Sort{QStringLiteral("LISTNAME"), true};
    ASSERT_TRUE(lists.OpenTable());
    EXPECT_EQ(ListNamesInOrder(lists), testing::Texts({"Gamma", "Beta", "alpha"}));

    lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("2"));
    ASSERT_TRUE(lists.Requery());
    EXPECT_EQ(lists.GetRecordCount(), 1);
    EXPECT_EQ(ListNamesInOrder(lists), testing::Texts({"alpha"}));
}

TEST_P(RecordsetTest, EditAddAndDeleteChangeTheRows)
{
    AddList(QStringLiteral("1"), QStringLiteral("One"));
    AddList(QStringLiteral("2"), QStringLiteral("Two"));

    ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());
    lists.Edit();
    lists.LISTNAME = QStringLiteral("First");
    ASSERT_TRUE(lists.Update());
    lists.MoveNext();
    lists.Delete();
    lists.AddNew();
    lists.LISTID = QStringLiteral("3");
    lists.LISTNAME = QStringLiteral("Three");
    ASSERT_TRUE(lists.Update());
    EXPECT_EQ(lists.GetRecordCount(), 2); // the added row joins at the next requery

    ASSERT_TRUE(lists.Requery());
    EXPECT_EQ(ListNamesInOrder(lists), testing::Texts({"First", "Three"}));
}

TEST_P(RecordsetTest, RowsDeletedDuringAWalkArePassedOver)
{
    for (const char* id : {"1", "2", "3"})
        AddList(QLatin1String(id), QStringLiteral("List %1").arg(QLatin1String(id)));
    ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());

    const auto other = database().Reconnect();
    other->Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
            .arg(other->Quote(QStringLiteral("TAVO9_LISTS")), other->Quote(QStringLiteral("LISTID"))),
        {QStringLiteral("2")});
    other->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                       .arg(other->Quote(QStringLiteral("TAVO9_LISTS")),
                            other->Quote(QStringLiteral("LISTNAME")), other->Quote(QStringLiteral("LISTID"))),
                   {QStringLiteral("Renamed"), QStringLiteral("3")});

    EXPECT_EQ(lists.LISTNAME, QLatin1String("List 1"));
    lists.MoveNext();
    EXPECT_EQ(lists.LISTID, QLatin1String("3"));
    EXPECT_EQ(lists.LISTNAME, QLatin1String("Renamed")); // as the row is now
    lists.MoveNext();
    EXPECT_TRUE(lists.IsEOF());
}

TEST_P(RecordsetTest, TextsLongerThanTheBindingLimitAreErrorsNeverCut)
{
    const QString longest(kBoundTextLimit, QLatin1Char('x'));
    const QString tooLong(kBoundTextLimit + 1, QLatin1Char('x'));
    InsertListDirectly(QStringLiteral("1"), longest);

    ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());
    EXPECT_EQ(lists.EXTDBSTR, longest);

    InsertListDirectly(QStringLiteral("2"), tooLong);
    ASSERT_TRUE(lists.OpenTable());
    try {
        lists.MoveNext();
        ADD_FAILURE() << "a connect string over the limit was read";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("data truncated"))) << error.what();
    }

    // When the long row comes first, the open fails.
    lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("2"));
    EXPECT_FALSE(lists.OpenTable());
    EXPECT_FALSE(lists.IsOpen());

    // Writing one is refused too, and nothing reaches the table.
    lists.m_filter = Filter();
    ASSERT_TRUE(lists.OpenTable());
    lists.Edit();
    lists.EXTDBSTR = tooLong;
    EXPECT_THROW(lists.Update(), db::DatabaseError);
    lists.AddNew();
    lists.LISTID = QStringLiteral("3");
    lists.LISTNAME = tooLong;
    EXPECT_THROW(lists.Update(), db::DatabaseError);
    lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("1"));
    ASSERT_TRUE(lists.Requery());
    EXPECT_EQ(lists.EXTDBSTR, longest);
    EXPECT_EQ(connection()
                  .QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1")
                                  .arg(connection().Quote(QStringLiteral("TAVO9_LISTS"))))
                  .toInt(),
              2);
}

TEST_P(RecordsetTest, AValueWithQuotesIsAnOrdinaryFilterValue)
{
    AddList(QStringLiteral("o'brien"), QStringLiteral("Quoted"));
    AddList(QStringLiteral("x' OR '1'='1"), QStringLiteral("Injected"));
    ALISTDB lists(connection());
    lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("o'brien"));
    ASSERT_TRUE(lists.OpenTable());
    EXPECT_EQ(ListNamesInOrder(lists), testing::Texts({"Quoted"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordsetTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::storage
