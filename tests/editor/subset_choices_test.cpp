// The scheduling's recipients box as the administrator uses it: history offered, the builder's result
// taking the place of the entry it edited, and the reset.
#include "editor/subset_choices.h"

#include <gtest/gtest.h>

namespace calvetta::editor {
namespace {

const QString kAll = QStringLiteral("- All Subscribers -");
const QString kBern = QStringLiteral("[City]='Bern'");
const QString kOslo = QStringLiteral("[City]='Oslo'");
const QString kNew = QStringLiteral("[TAVO_RCVD]=0");

TEST(SubsetChoices, TheBuildersResultReplacesTheEditedEntryAndIsChosen)
{
    SubsetChoices choices(kAll, {kOslo, kBern, QStringLiteral("[city]='Rome'")});
    EXPECT_EQ(choices.entries(), (QStringList{kAll, kBern, kOslo, QStringLiteral("[city]='Rome'")}));
    EXPECT_EQ(choices.current(), kAll);
    EXPECT_EQ(choices.BuilderStart(), QString());
    EXPECT_EQ(choices.Condition(), QString());

    // From all members nothing is edited: the new condition joins the others.
    choices.TakeBuilderResult(kNew + QStringLiteral(" "));
    EXPECT_EQ(choices.current(), kNew);
    EXPECT_EQ(choices.entries().size(), 5);

    // An unchanged or empty result leaves the box as it is.
    choices.Select(kBern);
    choices.TakeBuilderResult(kBern);
    choices.TakeBuilderResult(QStringLiteral("  "));
    EXPECT_EQ(choices.current(), kBern);
    EXPECT_EQ(choices.entries().size(), 5);

    // An edited history entry goes from the box; the edit takes its place.
    const QString edited = kNew + QStringLiteral(" AND ") + kBern;
    choices.TakeBuilderResult(edited);
    EXPECT_EQ(choices.current(), edited);
    EXPECT_FALSE(choices.entries().contains(kBern));
    EXPECT_EQ(choices.Condition(), edited);
}

TEST(SubsetChoices, ResetLeavesTheAllMembersEntryAloneAndChosen)
{
    SubsetChoices choices(kAll, {kBern});
    choices.Select(kBern);
    choices.Select(QStringLiteral("not offered"));
    EXPECT_EQ(choices.Condition(), kBern);
    choices.Reset();
    EXPECT_EQ(choices.entries(), QStringList{kAll});
    EXPECT_EQ(choices.Condition(), QString());
}

} // namespace
} // namespace calvetta::editor
