// The day rows of the list statistics and the member counts written back after a pass, on each
// database back end.
#include "platform/clock.h"
#include "service/mailing/list_statistics.h"
#include "storage/list_chain.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

using storage::MemberStatus;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kMembers = QStringLiteral("TAVOL1");
const QDateTime kMorning(QDate(2024, 3, 5), QTime(9, 30));

class ListStatisticsTest : public ::testing::TestWithParam<testing::Backend>
{
protected:
    void SetUp() override
    {
        m_database = testing::MakeTestDatabase(GetParam());
        ASSERT_TRUE(storage::CreateFixedTables(connection()));
        ASSERT_TRUE(storage::Database::CreateTable(connection(), kMembers));
        m_list.main.identifier = U("L1");
        m_list.memberTable = kMembers;
    }

    db::Connection& connection() { return *m_database.connection; }

    void AddMembers(MemberStatus status, int count)
    {
        storage::Database members(connection());
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(members.SetMemberStatus(kMembers, U("m%1.%2@example.com").arg(int(status)).arg(i),
                                                status, 0));
    }

    // The list's row of that day, or a row of zeros with an empty STATID when there is none.
    storage::StatRow DayRow(QDate day)
    {
        storage::ASTATDB stats(connection());
        stats.m_filter = storage::Filter::Equals(U("STATID"), day.toString(U("yyyyMMdd")) + U("L1"));
        EXPECT_TRUE(stats.Open());
        return stats.IsEOF() ? storage::StatRow{} : static_cast<storage::StatRow>(stats);
    }

    ListStatistics Statistics()
    {
        return ListStatistics(connection(), [this](const QString& line) { m_log << line; });
    }

    testing::TestDatabase m_database;
    storage::CListRecord m_list;
    QStringList m_log;
};

TEST_P(ListStatisticsTest, AMemberTableListIsCountedByStatusAndItsPassesAddUp)
{
    AddMembers(MemberStatus::Active, 3);
    AddMembers(MemberStatus::Removed, 1);
    AddMembers(MemberStatus::Returned, 1);
    AddMembers(MemberStatus::AwaitingConfirmation, 2);
    AddMembers(MemberStatus::Pending, 1);
    Clock::Override clock(kMorning);
    ListStatistics statistics = Statistics();

    EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {2, 1, 1, 1}));
    EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {1, 0, 0, 2}));

    const storage::StatRow row = DayRow(kMorning.date());
    EXPECT_EQ(row.LISTID, U("L1"));
    EXPECT_EQ(row.STATDATE, QDateTime(kMorning.date(), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(row.STAT_TOTALALL, 8);
    EXPECT_EQ(row.STAT_TOTALSUBS, 3);
    EXPECT_EQ(row.STAT_TOTALREM, 1);
    EXPECT_EQ(row.STAT_TOTALRET, 1);
    EXPECT_EQ(row.STAT_TOTALPEND, 3) << "both kinds of members awaiting confirmation are pending";
    EXPECT_EQ(row.STAT_ADDED, 3);
    EXPECT_EQ(row.STAT_REMOVED, 1);
    EXPECT_EQ(row.STAT_RETURNED, 1);
    EXPECT_EQ(row.STAT_ADDPEND, 3);
    EXPECT_EQ(m_list.recipients, 8);
    EXPECT_EQ(m_log, QStringList());

    // The end of the pass writes the count to the list's row.
    storage::ALISTDB lists(connection());
    ASSERT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = U("L1");
    lists.LISTNAME = U("Jazz");
    ASSERT_TRUE(lists.Update());
    storage::CListChain chain;
    chain.records().push_back(m_list);
    EXPECT_TRUE(statistics.SaveRecipientCounts(chain));
    lists.m_filter = storage::Filter::Equals(U("LISTID"), U("L1"));
    ASSERT_TRUE(lists.Requery());
    EXPECT_EQ(lists.DBRECIPIS, 8);
}

TEST_P(ListStatisticsTest, TheFirstPassAfterMidnightStartsANewDayRow)
{
    AddMembers(MemberStatus::Active, 2);
    ListStatistics statistics = Statistics();
    const QDateTime lateEvening(QDate(2024, 3, 5), QTime(23, 59, 30));
    {
        Clock::Override clock(lateEvening);
        EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {4, 0, 0, 0}));
    }
    AddMembers(MemberStatus::Removed, 1);
    {
        Clock::Override clock(lateEvening.addSecs(60));
        EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {1, 1, 0, 0}));
    }
    const storage::StatRow yesterday = DayRow(QDate(2024, 3, 5));
    const storage::StatRow today = DayRow(QDate(2024, 3, 6));
    EXPECT_EQ(yesterday.STAT_ADDED, 4);
    EXPECT_EQ(yesterday.STAT_TOTALALL, 2);
    EXPECT_EQ(today.STATID, U("20240306L1"));
    EXPECT_EQ(today.STATDATE, QDateTime(QDate(2024, 3, 6), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(today.STAT_ADDED, 1);
    EXPECT_EQ(today.STAT_REMOVED, 1);
    EXPECT_EQ(today.STAT_TOTALALL, 3);
}

// A linked list's members live in the outside table; its own table holds only those who left or bounced.
TEST_P(ListStatisticsTest, ALinkedListCountsItsOutsideMembersAndItsSuppressionRows)
{
    m_list.ext.kind = 1;
    m_list.recipients = 500;
    AddMembers(MemberStatus::Removed, 2);
    AddMembers(MemberStatus::Returned, 1);
    Clock::Override clock(kMorning);
    ListStatistics statistics = Statistics();

    EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {5, 1, 2, 3}));
    EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {5, 1, 0, 3}));
    const storage::StatRow row = DayRow(kMorning.date());
    EXPECT_EQ(row.STAT_TOTALALL, 500);
    EXPECT_EQ(row.STAT_TOTALSUBS, 0);
    EXPECT_EQ(row.STAT_TOTALREM, 2);
    EXPECT_EQ(row.STAT_TOTALRET, 1);
    EXPECT_EQ(row.STAT_TOTALPEND, 0);
    EXPECT_EQ(row.STAT_ADDED, 0);
    EXPECT_EQ(row.STAT_ADDPEND, 0);
    EXPECT_EQ(row.STAT_REMOVED, 2);
    EXPECT_EQ(row.STAT_RETURNED, 2);
    EXPECT_EQ(m_list.recipients, 500) << "the outside count stays as loaded";
}

TEST_P(ListStatisticsTest, DatabaseTroubleIsReportedAndThePassGoesOn)
{
    Clock::Override clock(kMorning);
    ListStatistics statistics = Statistics();
    EXPECT_FALSE(statistics.SAR_MakeStats(nullptr, {}));

    // No member table: the day row stays as it was.
    m_list.memberTable = U("TAVOGONE");
    EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {7, 0, 0, 0}));
    EXPECT_EQ(DayRow(kMorning.date()).STAT_ADDED, 0);
    EXPECT_EQ(DayRow(kMorning.date()).STATID, U("20240305L1"));

    connection().Execute(U("DROP TABLE %1").arg(connection().Quote(U("TAVO9_STAT"))));
    EXPECT_TRUE(statistics.SAR_MakeStats(&m_list, {}));
    EXPECT_EQ(m_log, QStringList{U("Error: SAR_MakeStats:db.SelectDate:Open")});

    connection().Execute(U("DROP TABLE %1").arg(connection().Quote(U("TAVO9_LISTS"))));
    storage::CListChain chain;
    chain.records().push_back(m_list);
    EXPECT_FALSE(statistics.SaveRecipientCounts(chain));
}

INSTANTIATE_TEST_SUITE_P(Backends, ListStatisticsTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::service
