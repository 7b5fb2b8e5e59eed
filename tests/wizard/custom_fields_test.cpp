// The custom-fields page: what a typed name becomes, the limit of fifteen, and "EMAIL" staying first.
#include "support/qt_print.h"
#include "wizard/custom_fields.h"

#include <gtest/gtest.h>

namespace calvetta::wizard {
namespace {

TEST(CustomFieldList, TypedNamesAreCleanedBeforeTheyAreAdded)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[My Field]", "My_Field"}, {"MYEMAIL", "MY"}, {"EMAIL", ""}, {"   ", ""},
        {" Town ", "Town"},         {"email", "email"}};
    for (const auto& [typed, expected] : cases) {
        CustomFieldList list;
        const CustomFieldList::Added added = list.Add(QLatin1String(typed));
        EXPECT_EQ(added, *expected ? CustomFieldList::Added::Yes : CustomFieldList::Added::Nothing) << typed;
        if (*expected) {
            EXPECT_EQ(list.entries().last(), QLatin1String(expected)) << typed;
        }
    }
}

TEST(CustomFieldList, HoldsFifteenFieldsAndKeepsEmailFirst)
{
    CustomFieldList list;
    EXPECT_EQ(list.CustomFields(), QStringList{QStringLiteral("Name")});
    for (int i = 2; i <= 15; ++i)
        ASSERT_EQ(list.Add(QStringLiteral("F%1").arg(i)), CustomFieldList::Added::Yes);
    EXPECT_EQ(list.Add(QStringLiteral("F16")), CustomFieldList::Added::Full);
    EXPECT_EQ(list.CustomFields().size(), 15);

    EXPECT_FALSE(list.Remove(0));
    EXPECT_EQ(list.MoveDown(0), 0);
    EXPECT_EQ(list.MoveUp(1), 1); // nothing moves above "EMAIL"
    EXPECT_EQ(list.MoveUp(2), 1);
    EXPECT_EQ(list.entries().at(1), QStringLiteral("F2"));
    EXPECT_EQ(list.MoveDown(15), 15);
    EXPECT_EQ(list.entries().first(), CustomFieldList::kEmail);

    while (list.entries().size() > 1)
        ASSERT_TRUE(list.Remove(1));
    EXPECT_TRUE(list.CustomFields().isEmpty());
}

} // namespace
} // namespace calvetta::wizard
