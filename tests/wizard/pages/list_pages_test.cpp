// The list's name and kind pages, clicked as a user does in both languages: a name of blanks is a name,
// and a linked list leaves the kind page for the data source, a regular one for the custom fields, with
// Back returning to the kind page from either.
#include "wizard/pages/list_kind_page.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard_world.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

namespace calvetta::testing {
namespace {

using namespace wizard;

class ListPages : public ::testing::TestWithParam<Language>
{
protected:
    void Show(int startPage)
    {
        // Pages that other groups add later stand in as empty ones, so that the jumps have a target.
        for (const int page : {int(CustomFieldsPage), int(DataSourcePage)})
            if (!sheet.page(page))
                sheet.AddPage(page, new WizardPage(world.run, "standInPage", Text::NewListSheetTitle));
        sheet.setStartId(startPage);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
    bool NextOn() const { return sheet.button(QWizard::NextButton)->isEnabled(); }

    WizardWorld world{GetParam()};
    NewListSheet sheet{world.run};
};

TEST_P(ListPages, AnyCharacterOfTheNameEnablesNext)
{
    Show(ListNamePage);
    world.Shoot(sheet, QStringLiteral("list-name"));
    EXPECT_EQ(sheet.button(QWizard::HelpButton)->text(), world.run.T(Text::ListNameHelp))
        << "on the first page too";
    EXPECT_FALSE(NextOn());
    Type(sheet, "listNameEdit", QStringLiteral("   "));
    EXPECT_TRUE(NextOn()) << "blanks count";
    Type(sheet, "listNameEdit", {});
    EXPECT_FALSE(NextOn());
    Type(sheet, "listNameEdit", QStringLiteral(" Birds of the coast"));
    Type(sheet, "descriptionEdit", QStringLiteral("Sightings"));
    EXPECT_EQ(sheet.data().draft.name, QStringLiteral(" Birds of the coast"));
    EXPECT_EQ(sheet.data().draft.description, QStringLiteral("Sightings"));

    Next(sheet);
    EXPECT_EQ(sheet.currentId(), ListAddressPage);
    world.Shoot(sheet, QStringLiteral("list-address"));
    Back(sheet);
    EXPECT_EQ(Find<QLineEdit>(sheet, "listNameEdit").text(), QStringLiteral(" Birds of the coast"));
    EXPECT_TRUE(NextOn());
}

TEST_P(ListPages, TheKindChoosesThePathAndBackReturns)
{
    Show(ListKindPage);
    world.Shoot(sheet, QStringLiteral("list-kind"));
    auto& regular = Find<QRadioButton>(sheet, "regularListRadio");
    auto& linked = Find<QRadioButton>(sheet, "linkedListRadio");
    EXPECT_TRUE(regular.isChecked());
    EXPECT_TRUE(NextOn());

    linked.click();
    EXPECT_FALSE(regular.isChecked()) << "one choice";
    Next(sheet);
    EXPECT_EQ(sheet.currentId(), DataSourcePage);
    EXPECT_TRUE(sheet.data().draft.linked);
    Back(sheet);
    EXPECT_EQ(sheet.currentId(), ListKindPage);
    EXPECT_TRUE(linked.isChecked()) << "the choice is shown again";

    regular.click();
    Next(sheet);
    EXPECT_EQ(sheet.currentId(), CustomFieldsPage);
    EXPECT_FALSE(sheet.data().draft.linked);
    Back(sheet);
    EXPECT_EQ(sheet.currentId(), ListKindPage);
    EXPECT_TRUE(regular.isChecked());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ListPages, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return LanguageCode(info.param).toStdString(); });

} // namespace
} // namespace calvetta::testing
