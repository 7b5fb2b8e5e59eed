// Cleaning HTML for mail and moving image sizes out of style attributes.
#include "html/html_cleaning.h"

#include <gtest/gtest.h>

namespace calvetta::html {
namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

struct CleanCase
{
    const char* what;
    const char* html;
    const char* cleaned;
};

TEST(CleanHtml, RemovesWhatAMailDoesNotNeed)
{
    const CleanCase cases[] = {
        {"no tag at all", "just text", ""},
        {"text before the first tag goes", "junk<p>a</p>", "<p>a</p>"},
        {"html attributes go", "<html lang=\"de\"><body>x</body></html>", "<html><body>x</body></html>"},
        {"mixed-case html keeps them", "<Html lang=\"de\">x", "<Html lang=\"de\">x"},
        {"comments go, mso ones stay",
         "<p><!-- note --><!--[if mso]>m<![endif]--><!--[if gte mso 9]>g<![endif]--></p>",
         "<p><!--[if mso]>m<![endif]--></p>"},
        {"an unclosed comment stops the removal", "<p><!-- a -->x<!-- open", "<p>x<!-- open"},
        {"scripts, xml, titles go in both cases",
         "<title>t</title><TITLE>T</TITLE><script>a()</script><SCRIPT>b()</SCRIPT><xml>x</xml><noscript>n</"
         "noscript>"
         "<p>kept</p>",
         "<p>kept</p>"},
        {"mixed case stays", "<Script>a()</Script><Title>t</Title>", "<Script>a()</Script><Title>t</Title>"},
        {"a script made by removing one goes too", "<scr<script></script>ipt>alert(1)</script><p>x</p>",
         "<p>x</p>"},
        {"the style sheet loses its comment wrapper", "<style>\n<!--\np{}\n-->\n</style>",
         "<style>\np{}\n</style>"},
        {"carriage returns and empty lines", "<p>\r\n\r\n\r\n\r\n\r\n</p>\n", "<p>\n</p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanHtml(QString::fromUtf8(c.html), false), QString::fromUtf8(c.cleaned)) << c.what;
}

TEST(CleanHtml, InSourceModeOnlyDropsWhatStandsBeforeTheFirstTag)
{
    EXPECT_EQ(CleanHtml(S("x<p>\r\n<!-- c --><script>s()</script>"), true),
              S("<p>\r\n<!-- c --><script>s()</script>"));
    EXPECT_EQ(CleanHtml(S("no tag"), true), QString());
}

TEST(CleanHtml, KeepsABigNewsletterWhole)
{
    // A long line, many comments and non-ASCII text: what is kept comes out unchanged.
    const QString longLine = QString(5000, u'x');
    QString page = QStringLiteral("<html><body>");
    QString expected = page;
    for (int i = 0; i < 20000; ++i) {
        page += QStringLiteral("<p>Grüße %1</p><!-- c %1 -->\n").arg(i);
        expected += QStringLiteral("<p>Grüße %1</p>\n").arg(i);
    }
    page += longLine + QStringLiteral("</body></html>");
    expected += longLine + QStringLiteral("</body></html>");
    ASSERT_GT(page.size(), 500000);
    EXPECT_EQ(CleanHtml(page, false), expected);
}

TEST(FixImageSizes, TakesSizesFromTheStyle)
{
    const CleanCase cases[] = {
        {"percent width, px height",
         "<IMG width=400 height=300 style=\"width: 50%; height: 120px\" src=a.gif>",
         "<IMG width=\"50%\" height=\"120\" style=\"width: 50%; height: 120px\" src=a.gif>"},
        {"a height without one in the style goes, without gluing attributes",
         "<IMG width=400 height=300 style=\"width: 200px\" src=a.gif>",
         "<IMG width=\"200\" style=\"width: 200px\" src=a.gif>"},
        {"the last attribute's gap goes too", "<IMG style=\"x\" height=3>", "<IMG style=\"x\">"},
        {"runs of blanks become one", "<IMG src=a.gif  alt=\"a  b\"   style=\"border:0\">",
         "<IMG src=a.gif alt=\"a b\" style=\"border:0\">"},
        {"no style, no change", "<IMG  width=400  height=300>", "<IMG  width=400  height=300>"},
        {"lower-case tags are the editor's own", "<img width=4 style=\"width: 2px\">",
         "<img width=4 style=\"width: 2px\">"},
    };
    for (const auto& c : cases) {
        QString html = QStringLiteral("<p>") + QString::fromUtf8(c.html) + QStringLiteral("</p>");
        FixImageSizes(html);
        EXPECT_EQ(html, QStringLiteral("<p>") + QString::fromUtf8(c.cleaned) + QStringLiteral("</p>"))
            << c.what;
    }
}

TEST(AttributeValues, StopAtTheirEnds)
{
    EXPECT_EQ(GetAttributeValue(S("<IMG width=\"40\" src=a>"), S("width=")), S("\"40\""));
    EXPECT_EQ(GetAttributeValue(S("<IMG src=a>"), S("width=")), QString());
    EXPECT_EQ(GetStyleAttribute(S("<IMG style=\"width: 5px\">")), S("width: 5px"));
    EXPECT_EQ(GetStyleValue(S("width: 5px; height: 2px"), S("height:")), S(" 2px"));
}

} // namespace
} // namespace calvetta::html
