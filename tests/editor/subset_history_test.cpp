// The list's subset history as a file: read whole, offered from its oldest, grown without repeats, and
// the choice of the all-members entry.
#include "editor/subset_history.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace calvetta::editor {
namespace {

using testing::TempFolder;

TEST(SubsetHistory, LinesAreReadWholeAndTrimmedAndEmptyOnesLeftOut)
{
    TempFolder folder;
    const QString path = SubsetHistory::PathFor(folder.Path(), QStringLiteral("L1"));
    EXPECT_EQ(path, folder.Path(QStringLiteral("send/L1")));
    QDir().mkpath(folder.Path(QStringLiteral("send")));
    // A long condition, and one with "//" in a literal: neither may be cut or dropped.
    const QString longCondition = QStringLiteral("[City] IN('%1')").arg(QString(400, QLatin1Char('x')));
    const QString withSlashes = QStringLiteral("[Site] LIKE'%http://%'");
    ASSERT_TRUE(WriteTextLines(path, {QStringLiteral("  [a]='1'  "), QString(), longCondition, withSlashes}));

    SubsetHistory history;
    ASSERT_TRUE(history.Load(path));
    EXPECT_EQ(history.conditions(), (QStringList{QStringLiteral("[a]='1'"), longCondition, withSlashes}));

    // A missing file is an empty history; a folder in its place cannot be read.
    EXPECT_TRUE(history.Load(folder.Path(QStringLiteral("send/L2"))));
    EXPECT_TRUE(history.conditions().isEmpty());
    QDir().mkpath(folder.Path(QStringLiteral("send/L3")));
    EXPECT_FALSE(history.Load(folder.Path(QStringLiteral("send/L3"))));
}

TEST(SubsetHistory, GrowsByNewConditionsOnlyAndOffersTheOldestHundred)
{
    TempFolder folder;
    SubsetHistory history;
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(history.Add(QStringLiteral("[n]='%1'").arg(i)));
    EXPECT_FALSE(history.Add(QStringLiteral(" [n]='7' ")));
    EXPECT_TRUE(history.Add(QStringLiteral("[N]='7'")));
    EXPECT_FALSE(history.Add(QStringLiteral("  ")));

    const QString path = folder.Path(QStringLiteral("L1"));
    ASSERT_TRUE(history.Save(path));
    SubsetHistory again;
    ASSERT_TRUE(again.Load(path));
    ASSERT_EQ(again.conditions().size(), 121);
    EXPECT_EQ(again.conditions().back(), QStringLiteral("[N]='7'"));
    ASSERT_EQ(again.Offered().size(), kOfferedConditions);
    EXPECT_EQ(again.Offered().front(), QStringLiteral("[n]='0'"));
    EXPECT_EQ(again.Offered().back(), QStringLiteral("[n]='99'"));
    // The file as the other programs read it: UTF-16LE with its mark, CR LF lines.
    EXPECT_TRUE(testing::ReadBytes(path).startsWith(QByteArray("\xFF\xFE[\0n\0]\0", 8)));
}

TEST(SubsetHistory, OnlyTheAllMembersEntryItselfMeansEveryMember)
{
    const QString all = QStringLiteral("- All Subscribers -");
    EXPECT_EQ(ChosenCondition(all, all), QString());
    EXPECT_EQ(ChosenCondition(QStringLiteral(" ") + all + QStringLiteral(" "), all), QString());
    const QString quoting = QStringLiteral("[Note]<>'- All Subscribers -'");
    EXPECT_EQ(ChosenCondition(quoting, all), quoting);
    EXPECT_EQ(ChosenCondition(QStringLiteral(" [a]='1' "), all), QStringLiteral("[a]='1'"));
}

} // namespace
} // namespace calvetta::editor
