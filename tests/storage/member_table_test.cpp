// What the programs do with one member of a list's table.
#include "database_fixture.h"
#include "platform/clock.h"
#include "storage/member_table.h"

#include <QDateTime>

namespace calvetta::storage {
namespace {

const QString kTable = QStringLiteral("TAVO1A2B");

class MemberTableTest : public testing::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(Database::CreateTable(connection(), kTable));
    }

    int Status(const QString& address)
    {
        int status = -2;
        Database members(connection());
        return members.GetMemberStatus(kTable, address, status) ? status : -2;
    }

    QStringList StoredAddresses()
    {
        QStringList addresses;
        Database members(connection());
        EXPECT_TRUE(members.OpenTable(kTable));
        for (; !members.IsEOF(); members.MoveNext())
            addresses << members.TAVO_EMAIL;
        return addresses;
    }
};

TEST_P(MemberTableTest, AddressesAreHeldInLowerCaseWhateverTheRequestSays)
{
    const QDateTime now(QDate(2024, 3, 7), QTime(14, 5, 9));
    Clock::Override clock(now);
    Database members(connection());

    EXPECT_TRUE(
        members.SetMemberStatus(kTable, QStringLiteral("Ann.Smith@Example.ORG"), MemberStatus::Active, 4));
    EXPECT_FALSE(
        members.SetMemberStatus(kTable, QStringLiteral("ann.smith@example.org"), MemberStatus::Active, 0))
        << "the member has that status already";
    EXPECT_TRUE(
        members.SetMemberStatus(kTable, QStringLiteral("ANN.SMITH@EXAMPLE.ORG"), MemberStatus::Removed, 0));

    EXPECT_EQ(StoredAddresses(), testing::Texts({"ann.smith@example.org"}));
    ASSERT_TRUE(members.FindMember(kTable, QStringLiteral("Ann.Smith@example.org")));
    EXPECT_EQ(members.TAVO_STATUS, static_cast<int>(MemberStatus::Removed));
    EXPECT_EQ(members.TAVO_RCVD, 4); // the count of the added row stays
    EXPECT_EQ(members.TAVO_DATE, now.toSecsSinceEpoch());
}

TEST_P(MemberTableTest, ARequestFromANonMemberLeavesARowOfItsStatus)
{
    Database members(connection());
    EXPECT_FALSE(
        members.UpdateMemberStatus(kTable, QStringLiteral("new@example.org"), MemberStatus::Returned));
    EXPECT_TRUE(StoredAddresses().isEmpty()) << "an update never adds";

    EXPECT_TRUE(members.SetMemberStatus(kTable, QStringLiteral("new@example.org"), MemberStatus::Removed, 0));
    EXPECT_EQ(Status(QStringLiteral("new@example.org")), static_cast<int>(MemberStatus::Removed));

    // The same status again is still written by an update.
    EXPECT_TRUE(members.UpdateMemberStatus(kTable, QStringLiteral("New@example.org"), MemberStatus::Removed));
    EXPECT_TRUE(
        members.UpdateMemberStatus(kTable, QStringLiteral("new@example.org"), MemberStatus::Returned));
    EXPECT_EQ(Status(QStringLiteral("new@example.org")), static_cast<int>(MemberStatus::Returned));

    EXPECT_TRUE(members.DeleteMember(kTable, QStringLiteral("NEW@example.org")));
    EXPECT_FALSE(members.DeleteMember(kTable, QStringLiteral("new@example.org")));
    EXPECT_EQ(Status(QStringLiteral("new@example.org")), -2);
}

TEST_P(MemberTableTest, AnAddressWithAQuoteIsAnOrdinaryMember)
{
    const QString address = QStringLiteral("O'Brien@example.org");
    Database members(connection());
    EXPECT_TRUE(members.SetMemberStatus(kTable, address, MemberStatus::AwaitingConfirmation, 0));
    EXPECT_EQ(Status(address), static_cast<int>(MemberStatus::AwaitingConfirmation));
    EXPECT_TRUE(members.UpdateMemberStatus(kTable, address, MemberStatus::Active));
    ASSERT_TRUE(members.FindMember(kTable, address));
    EXPECT_EQ(members.TAVO_EMAIL, QLatin1String("o'brien@example.org"));
    EXPECT_TRUE(members.DeleteMember(kTable, address));
    EXPECT_TRUE(StoredAddresses().isEmpty());
}

TEST_P(MemberTableTest, EveryOperationFailsOnAMissingTable)
{
    const QString missing = QStringLiteral("TAVO_GONE");
    const QString address = QStringLiteral("ann@example.org");
    Database members(connection());
    EXPECT_FALSE(members.SetMemberStatus(missing, address, MemberStatus::Active, 0));
    EXPECT_FALSE(members.UpdateMemberStatus(missing, address, MemberStatus::Active));
    EXPECT_FALSE(members.DeleteMember(missing, address));
    EXPECT_FALSE(members.FindMember(missing, address));
    EXPECT_FALSE(members.IsOpen());
    int status = 5;
    EXPECT_FALSE(members.GetMemberStatus(missing, address, status));
    EXPECT_EQ(status, -1);

    // Not found in a table that exists leaves the out-value alone.
    status = 5;
    EXPECT_FALSE(members.GetMemberStatus(kTable, address, status));
    EXPECT_EQ(status, 5);
}

TEST_P(MemberTableTest, AFoundMemberCountsItsMailingsAndGivesItsFields)
{
    Database members(connection());
    ASSERT_TRUE(members.SetMemberStatus(kTable, QStringLiteral("ann@example.org"), MemberStatus::Active, 2));
    ASSERT_TRUE(members.FindMember(kTable, QStringLiteral("ann@example.org")));
    members.Edit();
    members.TAVO_F0 = QStringLiteral("Ann");
    members.TAVO_F14 = QStringLiteral("last");
    ASSERT_TRUE(members.Update());

    ASSERT_TRUE(members.FindMember(kTable, QStringLiteral("Ann@example.org")));
    EXPECT_TRUE(members.IncrementReceived());
    ASSERT_TRUE(members.FindMember(kTable, QStringLiteral("ann@example.org")));
    EXPECT_EQ(members.TAVO_RCVD, 3);

    struct FieldsCase
    {
        int asked;
        qsizetype appended;
    };
    for (const FieldsCase& test : {FieldsCase{0, 0}, FieldsCase{3, 3}, FieldsCase{20, 15}}) {
        QStringList fields{QStringLiteral("kept")};
        ASSERT_TRUE(members.GetCustomFields(fields, test.asked));
        ASSERT_EQ(fields.size(), 1 + test.appended) << test.asked;
        if (test.appended > 0) {
            EXPECT_EQ(fields[1], QLatin1String("Ann"));
        }
        if (test.appended == 15) {
            EXPECT_EQ(fields.back(), QLatin1String("last"));
        }
    }

    members.Close();
    QStringList fields;
    EXPECT_FALSE(members.GetCustomFields(fields, 3));
    EXPECT_FALSE(members.IncrementReceived());
    EXPECT_TRUE(fields.isEmpty());
}

// A message takes a while to send; whatever another program changes meanwhile stays changed.
TEST_P(MemberTableTest, CountingAMailingUndoesNothingThatAnotherProgramChanged)
{
    const QString address = QStringLiteral("ann@example.org");
    Database members(connection());
    ASSERT_TRUE(members.SetMemberStatus(kTable, address, MemberStatus::Active, 0));
    ASSERT_TRUE(members.FindMember(kTable, address));

    const auto other = database().Reconnect();
    Database elsewhere(*other);
    ASSERT_TRUE(elsewhere.UpdateMemberStatus(kTable, address, MemberStatus::Removed));

    EXPECT_TRUE(members.IncrementReceived());
    EXPECT_EQ(Status(address), static_cast<int>(MemberStatus::Removed));
    ASSERT_TRUE(members.FindMember(kTable, address));
    EXPECT_EQ(members.TAVO_RCVD, 1);
}

TEST(MemberTable, IsoDatesHaveFourAndTwoDigits)
{
    EXPECT_EQ(FormatIsoDate(7, 3, 2024), QLatin1String("2024-03-07"));
    EXPECT_EQ(FormatIsoDate(31, 12, 999), QLatin1String("0999-12-31"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MemberTableTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::storage
