// The subset builder's conditions, case by case as the dialog's rows produce them: the text must be the
// one that the history holds and the service runs.
#include "editor/subset_condition.h"
#include "storage/list_record.h"

#include <gtest/gtest.h>

namespace calvetta::editor {
namespace {

using Op = SubsetOperator;

SubsetRow Row(const char* field, Op op, const char* value)
{
    return {QLatin1String(field), op, QString::fromUtf8(value)};
}

const SubsetRow kNone;

struct BuildCase
{
    const char* story;
    bool newOnly;
    SubsetRow first, second;
    const char* condition;
};

TEST(SubsetCondition, RowsAndSwitchBuildTheConditionTheServiceRuns)
{
    const BuildCase cases[] = {
        {"nothing chosen", false, kNone, kNone, ""},
        {"switch only", true, kNone, kNone, "[TAVO_RCVD]=0"},
        {"switch and a row", true, Row("[TAVO_EMAIL]", Op::Contains, "abc"), kNone,
         "[TAVO_RCVD]=0 AND [TAVO_EMAIL] LIKE'%abc%'"},
        {"second row alone has no leading AND", false, kNone, Row("[City]", Op::Equals, "Bern"),
         "[City]='Bern'"},
        {"a chosen field with an empty value", false, Row("[f]", Op::Equals, ""), kNone, "[f]=''"},
        {"each row its own operator", false, Row("[a]", Op::NotEquals, "x"),
         Row("[b]", Op::NotStartsWith, "abc"), "[a]<>'x' AND [b] NOT LIKE'abc%'"},
        {"ends with", false, Row("[a]", Op::EndsWith, "z"), kNone, "[a] LIKE'%z'"},
        {"starts with", false, Row("[a]", Op::StartsWith, "z"), kNone, "[a] LIKE'z%'"},
        {"not ends with", false, Row("[a]", Op::NotEndsWith, "z"), kNone, "[a] NOT LIKE'%z'"},
        {"not contains", false, Row("[a]", Op::NotContains, "z"), kNone, "[a] NOT LIKE'%z%'"},
        {"IN trims only the whole value", false, Row("[a]", Op::In, " a, b ,c "), kNone,
         "[a] IN('a',' b ','c')"},
        {"a value with % and a placeholder-like %1 stays as typed", false, Row("[a]", Op::Contains, "5%1_"),
         kNone, "[a] LIKE'%5%1_%'"},
    };
    for (const BuildCase& c : cases)
        EXPECT_EQ(BuildCondition({c.newOnly, {c.first, c.second}}), QString::fromUtf8(c.condition))
            << c.story;
}

TEST(SubsetCondition, OperatorEntriesAreToldApartByTheirWholeText)
{
    ASSERT_EQ(kSubsetOperators.size(), 9u);
    for (const OperatorEntry& entry : kSubsetOperators)
        EXPECT_EQ(OperatorOfEntry(QLatin1String(entry.entry)), entry.op) << entry.entry;
    EXPECT_EQ(OperatorOfEntry(QStringLiteral("LIKE %string")), Op::EndsWith);
    EXPECT_EQ(OperatorOfEntry(QStringLiteral("LIKE %string%")), Op::Contains);
    EXPECT_EQ(OperatorOfEntry(QStringLiteral("like %string")), std::nullopt);
}

TEST(SubsetCondition, ValuesLoseWhatWouldBreakTheirQuoting)
{
    EXPECT_EQ(CleanSubsetValue(QStringLiteral("it's \"a\\b\" 5%_")), QStringLiteral("its ab 5%_"));
}

TEST(SubsetCondition, OnlyALeadingNewMembersPartSetsTheSwitch)
{
    EXPECT_TRUE(StartsWithNewOnly(QStringLiteral("  [TAVO_RCVD]=0 AND [TAVO_EMAIL]='x'")));
    EXPECT_FALSE(StartsWithNewOnly(QStringLiteral("[TAVO_EMAIL]='x' AND [TAVO_RCVD]=0")));
}

TEST(SubsetCondition, FieldsPrefixAndHintFollowTheKindOfList)
{
    storage::CListRecord list;
    list.ext.fieldNames = {QStringLiteral("zip"), QStringLiteral("City")};
    EXPECT_EQ(SubsetFieldEntries(list),
              (QStringList{QLatin1String(kNoField), QStringLiteral("[City]"), QStringLiteral("[TAVO_EMAIL]"),
                           QStringLiteral("[zip]")}));
    EXPECT_EQ(SubsetPrefix(list), QStringLiteral("WHERE [TAVO_STATUS]=0 AND"));

    list.ext.kind = 1;
    list.ext.emailColumn = QStringLiteral("Mail");
    EXPECT_EQ(SubsetFieldEntries(list), QStringList{QLatin1String(kNoField)});
    EXPECT_EQ(SubsetPrefix(list), QStringLiteral("WHERE [Mail] IS NOT NULL AND"));
    EXPECT_EQ(LinkedFieldHint(list, QStringLiteral("Columns: ")),
              QStringLiteral("Columns: [Mail]; [zip]; [City]; "));
}

} // namespace
} // namespace calvetta::editor
