// The block that replaces the placeholder: its rows in order for each layout and kind of form, the
// credit that changes with the day, and the administrator's texts written so that they show as typed.
#include "gui/webform/form_block.h"
#include "gui/webform/webform_sample.h"
#include "storage/language.h"
#include "support/test_language.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

namespace calvetta::testing {
namespace {

using gui::FormLayout;
using gui::FormType;
using gui::Text;

TEST(FormBlock, TheCreditCaptionFollowsTheDayOfTheMonth)
{
    storage::LanguageTexts texts;
    texts.Load(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/") + LanguageFile(Language::English));
    const struct
    {
        int day;
        Text caption;
    } cases[] = {
        {3, Text::WebformCreditThird},  {6, Text::WebformCreditThird},  {30, Text::WebformCreditThird},
        {2, Text::WebformCreditSecond}, {4, Text::WebformCreditSecond}, {28, Text::WebformCreditSecond},
        {1, Text::WebformCreditFirst},  {5, Text::WebformCreditFirst},  {31, Text::WebformCreditFirst},
    };
    for (const auto& c : cases) {
        const gui::CreditLinks credit = gui::CreditLinksOf(texts, QDate(2025, 1, c.day));
        EXPECT_EQ(credit.caption, texts[c.caption]) << "day " << c.day;
        EXPECT_EQ(credit.makerAddress, texts[Text::WebformMakerAddress]);
        EXPECT_EQ(credit.productAddress, texts[Text::WebformProductAddress]);
    }
    EXPECT_NE(texts[Text::WebformCreditFirst], texts[Text::WebformCreditSecond]);
}

TEST(FormBlock, TheTableFormHasTheAddressThenTheTickedFieldsByTheirNumbers)
{
    TempFolder folder;
    storage::CListRecord list = SampleList();
    gui::WebformState form = SampleForm(list, folder);
    form.fields = {};
    for (int n : {12, 13, 14})
        form.fields[n - 1] = {true, QStringLiteral("F%1").arg(n), QStringLiteral("Label %1").arg(n)};
    form.inputSize = 33;
    form.formType = FormType::Both;

    const QString text = gui::WriteTableForm(form, SampleCredit());
    EXPECT_EQ(
        text,
        QStringLiteral(
            "<form method=\"POST\" action=\"join.php\"><table border=\"0\" cellspacing=\"0\" "
            "cellpadding=\"3\" class=\"tavoform\">\r\n"
            "<tr><td class=\"tavoform\">E-mail:&nbsp;</td><td class=\"tavoform\"><input type=\"text\" "
            "name=\"f16\" size=\"33\"></td></tr>\r\n"
            "<tr><td class=\"tavoform\">Label 12:&nbsp;</td><td class=\"tavoform\"><input type=\"text\" "
            "name=\"f12\" size=\"33\"></td></tr>\r\n"
            "<tr><td class=\"tavoform\">Label 13:&nbsp;</td><td class=\"tavoform\"><input type=\"text\" "
            "name=\"f13\" size=\"33\"></td></tr>"
            "<tr><td class=\"tavoform\">Label 14:&nbsp;</td><td class=\"tavoform\"><input type=\"text\" "
            "name=\"f14\" size=\"33\"></td></tr>\r\n"
            "<tr><td colspan=\"2\" class=\"tavoform\" align=\"center\"><input type=\"submit\" name=\"s1\" "
            "value=\"Join us\">&nbsp;&nbsp;-&nbsp;&nbsp;<input type=\"submit\" name=\"s2\" "
            "value=\"Leave us\"></td></tr>\r\n"
            "<tr><td colspan=\"2\" class=\"tavoforml\" align=\"center\">Powered by&nbsp;<a "
            "href=\"https://maker.example/\" target=\"_blank\">Brenik</a>&nbsp;<a "
            "href=\"https://maker.example/lists\" target=\"_blank\">Lists</a></td></tr>\r\n"
            "</table></form>\r\n"));
}

TEST(FormBlock, EachKindOfFormHasItsButtonsInEitherLayout)
{
    TempFolder folder;
    const storage::CListRecord list = SampleList();
    const struct
    {
        FormLayout layout;
        FormType type;
        const char* buttons;
    } cases[] = {
        {FormLayout::Table, FormType::SubscribeOnly,
         "<tr><td>&nbsp;</td><td class=\"tavoform\"><input type=\"submit\" name=\"s1\" "
         "value=\"Join\"></td></tr>\r\n"},
        {FormLayout::Table, FormType::UnsubscribeOnly,
         "<tr><td>&nbsp;</td><td class=\"tavoform\"><input type=\"submit\" name=\"s2\" "
         "value=\"Leave\"></td></tr>\r\n"},
        {FormLayout::Stacked, FormType::SubscribeOnly,
         "<tr><td class=\"tavoform\"><input type=\"submit\" name=\"s1\" value=\"Join\"></td></tr>\r\n"},
        {FormLayout::Stacked, FormType::UnsubscribeOnly,
         "<tr><td class=\"tavoform\"><input type=\"submit\" name=\"s2\" value=\"Leave\"></td></tr>\r\n"},
        {FormLayout::Stacked, FormType::Both,
         "<tr><td class=\"tavoform\"><input type=\"submit\" name=\"s1\" value=\"Join us\"></td></tr><tr><td "
         "class=\"tavoform\"><input type=\"submit\" name=\"s2\" value=\"Leave us\"></td></tr>\r\n"},
    };
    for (const auto& c : cases) {
        gui::WebformState form = SampleForm(list, folder);
        form.layout = c.layout;
        form.formType = c.type;
        const QString block = gui::FormBlock(form, SampleCredit());
        EXPECT_TRUE(block.contains(QLatin1String(c.buttons))) << block.toStdString();
        EXPECT_EQ(block.count(QStringLiteral("type=\"submit\"")), c.type == FormType::Both ? 2 : 1);
    }

    gui::WebformState stacked = SampleForm(list, folder);
    stacked.layout = FormLayout::Stacked;
    const QString block = gui::FormBlock(stacked, SampleCredit());
    EXPECT_TRUE(
        block.startsWith(QStringLiteral("\r\n\r\n<!-- START Brenik Calvetta Webform https://maker.example/ "
                                        "-->\r\n<style type=\"text/css\">\r\n")));
    EXPECT_TRUE(
        block.endsWith(QStringLiteral("</table></form>\r\n<!-- END Brenik Calvetta Webform -->\r\n\r\n")));
    EXPECT_TRUE(
        block.contains(QStringLiteral("<tr><td class=\"tavoform\">city:<br><input type=\"text\" name=\"f2\" "
                                      "size=\"20\"></td></tr>\r\n")));
    EXPECT_TRUE(block.contains(QStringLiteral(".tavoform {font-family:Arial; font-size:11px;}\r\n")));
    EXPECT_TRUE(block.contains(QStringLiteral("<tr><td class=\"tavoforml\">Powered by<br><a")));
}

TEST(FormBlock, MarkupInTheAdministratorsTextsShowsAsTypedAndChangesNoTag)
{
    TempFolder folder;
    const storage::CListRecord list = SampleList();
    gui::WebformState form = SampleForm(list, folder);
    form.addressLabel = QStringLiteral("Your <b>mail</b>");
    form.fields[0].label = QStringLiteral("Name \"><script>alert(1)</script>");
    form.bothSubscribeCaption = QStringLiteral("Yes\" onclick=\"steal()");
    form.bothUnsubscribeCaption = QStringLiteral("No & <bye>");
    form.scriptName = QStringLiteral("a\"b.php");
    form.fontFamily = QStringLiteral("Arial;}</style><script>x()</script>");

    const QString block = gui::FormBlock(form, SampleCredit());
    EXPECT_TRUE(block.contains(QStringLiteral(">Your &lt;b&gt;mail&lt;/b&gt;:&nbsp;<")));
    EXPECT_TRUE(
        block.contains(QStringLiteral(">Name &quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;:&nbsp;<")));
    EXPECT_TRUE(block.contains(QStringLiteral("value=\"Yes&quot; onclick=&quot;steal()\"")));
    EXPECT_TRUE(block.contains(QStringLiteral("value=\"No &amp; &lt;bye&gt;\"")));
    EXPECT_TRUE(block.contains(QStringLiteral("action=\"a&quot;b.php\"")));
    EXPECT_FALSE(block.contains(QStringLiteral("<script")));
    EXPECT_FALSE(block.contains(QStringLiteral("<b>")));
    EXPECT_EQ(block.count(QStringLiteral("</style>")), 1);
}

} // namespace
} // namespace calvetta::testing
