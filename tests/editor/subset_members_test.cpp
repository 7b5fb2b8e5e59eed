// What a subset condition selects on each database: counted as the service would send, with the list's
// field names and the builder's own parts, and refused when it is no expression the service can run.
#include "editor/subset_members.h"
#include "editor_world.h"
#include "storage/scheduled_mailing.h"

namespace calvetta::editor {
namespace {

using testing::EditorMember;
using testing::EditorWorld;

class SubsetMembersTest : public ::testing::TestWithParam<testing::Backend>
{
protected:
    SubsetMembersTest()
    {
        list = world.StoreList({
            {QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Bern")},
            {QStringLiteral("bea@example.org"), QStringLiteral("Bea"), QStringLiteral("Bern"),
             storage::MemberStatus::Active, 3},
            {QStringLiteral("cy@example.net"), QStringLiteral("Cy"), QStringLiteral("Oslo")},
            {QStringLiteral("dan@example.org"), QStringLiteral("Dan"), QStringLiteral("Bern"),
             storage::MemberStatus::Removed},
        });
    }

    std::variant<qint64, Reason> Count(const char* condition)
    {
        return CountSubsetMembers(world.database(), list, QString::fromUtf8(condition));
    }

    EditorWorld world{GetParam()};
    storage::CListRecord list;
};

INSTANTIATE_TEST_SUITE_P(Backends, SubsetMembersTest, testing::kAllBackends, testing::BackendName);

TEST_P(SubsetMembersTest, ConditionsCountTheActiveMembersTheySelect)
{
    const std::pair<const char*, qint64> cases[] = {
        {"", 3},
        {"[City]='Bern'", 2},
        {"[City]='bern'", 2}, // text compares without regard to case on both databases
        {"[TAVO_RCVD]=0", 2},
        {"[TAVO_RCVD]=0 AND [City]='Bern'", 1},
        {"[TAVO_EMAIL] LIKE'%example.org'", 2},
        {"[EMAIL] NOT LIKE'%example.org'", 1},
        {"[First] IN('Ann','Cy','Dan')", 2},
        {"[City]='Bern' OR [City]='Oslo'", 3}, // wrapped: cannot reach the removed member
    };
    for (const auto& [condition, members] : cases) {
        const auto count = Count(condition);
        ASSERT_EQ(count.index(), 0u) << condition << ": " << std::get<1>(count).Values();
        EXPECT_EQ(std::get<0>(count), members) << condition;
    }
}

TEST_P(SubsetMembersTest, WhatIsNoValidExpressionIsRefusedBeforeTheDatabaseSeesIt)
{
    for (const char* condition : {"[City]='Bern'; DELETE FROM TAVO_L1", "[City]='Bern' -- all",
                                  "([City]='Bern'", "[City]='Bern')", "[City]='Bern'\nOR 1=1"}) {
        const auto count = Count(condition);
        ASSERT_EQ(count.index(), 1u) << condition;
        EXPECT_FALSE(std::get<1>(count).Values().empty());
        EXPECT_TRUE(RefuseSubsetCondition(list, world.database().dialect(), QString::fromUtf8(condition)))
            << condition;
    }
    EXPECT_EQ(RefuseSubsetCondition(list, world.database().dialect(), QStringLiteral("[City]='Bern'")),
              std::nullopt);
    // The service reads so much of a condition and no more: a longer one would select other members.
    const QString padded =
        QStringLiteral("[City]='Bern'") + QString(storage::kRecipientFilterChars, QLatin1Char(' '));
    EXPECT_EQ(
        RefuseSubsetCondition(list, world.database().dialect(), padded + QStringLiteral("AND 1=0"))->text,
        Text::ReasonConditionTooLong);
    EXPECT_EQ(RefuseSubsetCondition(list, world.database().dialect(), QStringLiteral("[City]='Bern'\nOR 1=1"))
                  ->text,
              Text::ReasonConditionNotOneLine);
    EXPECT_FALSE(
        RefuseSubsetCondition(list, world.database().dialect(), padded.left(storage::kRecipientFilterChars)));
    // The members are all still there.
    EXPECT_EQ(std::get<0>(Count("")), 3);
}

TEST_P(SubsetMembersTest, TheDatabaseRefusalIsToldInItsWords)
{
    const auto count = Count("[Nowhere]='x'");
    ASSERT_EQ(count.index(), 1u);
    EXPECT_TRUE(std::get<1>(count).Worded({}).contains(QStringLiteral("Nowhere"), Qt::CaseInsensitive))
        << std::get<1>(count).Values();

    list.ext.kind = 1;
    const auto linked = Count("");
    ASSERT_EQ(linked.index(), 1u);
    EXPECT_EQ(std::get<1>(linked).text, Text::ReasonLinkedNotCounted);
}

} // namespace
} // namespace calvetta::editor
