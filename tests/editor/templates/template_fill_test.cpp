// Filling a template: the design placeholders only in a template, the two blocks filled or left out,
// every occurrence replaced; a page of the user's own imported whole; and a file that cannot be read
// reported as nothing.
#include "editor/design/template_fill.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

namespace calvetta::editor {
namespace {

// Each text names its own number, so a result shows which texts went where.
storage::LanguageTexts NumberTexts()
{
    storage::LanguageTexts texts;
    for (int number = 2500; number < 2610; ++number)
        texts.Set(number, QStringLiteral("<%1>").arg(number));
    return texts;
}

const QString kPage = QStringLiteral(
    "<style>[#DEFAULTCSSRESP#]</style><h1>[#TEMPLATEITLE#]</h1><p>[#TEMPLATETEXT3#]</p><p>[#TEMPLATETEXT3#]</"
    "p>"
    "[#TEMPLATETEXTS3#][#TEMPLATETABLE2-L300#][#TEMPLATE-RESP-R8#]<table>[#TEMPLATEUNSUBSPAN2#]</table>"
    "[#TEMPLATEUNSUBTABLE#][#TEMPLATEINFONOTR#]");

TEST(TemplateFill, FillsOrDropsEachPlaceholderAsTheFileAndTheOptionsSay)
{
    const auto texts = NumberTexts();
    struct Case
    {
        const char* what;
        bool designTemplate;
        bool unsubscribe;
        bool info;
        QString expected;
    };
    const QString design = QStringLiteral(
        "<style><2590>\n<2591>\n<2592>\n<2593>\n<2594>\n<2595>\n<2596>\n<2597></style><h1><2500></h1>"
        "<p><2506></p><p><2506></p><2602><2570><2504><2569><2581><2607><2583>");
    const QString unsubscribe =
        QStringLiteral("<table><2552><2550></TD></TR></table><2554><2550></TD></TR></table>");
    const QString info = QStringLiteral("<p><2555></p>");
    const Case cases[] = {
        {"a template with both blocks", true, true, true, design + unsubscribe + info},
        {"a template without the blocks", true, false, false, design + QStringLiteral("<table></table>")},
        {"only the info block", true, false, true, design + QStringLiteral("<table></table>") + info},
        {"a page of the user's own keeps its design placeholders", false, true, false,
         kPage.left(kPage.indexOf(QLatin1String("<table>"))) + unsubscribe},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillTemplatePlaceholders(kPage, texts, c.designTemplate, c.unsubscribe, c.info), c.expected)
            << c.what;
}

TEST(TemplateFill, TheStaticStyleSheetsTakeTheFixedWidthLine)
{
    const QString css = FillTemplatePlaceholders(QStringLiteral("[#DEFAULTCSSSTATIC#]|[#DEFAULTCSSRESPFW#]"),
                                                 NumberTexts(), true, false, false);
    const QString sheet = QStringLiteral("<2590>\n<2591>\n<2592>\n<2593>\n<2594>\n<2595>\n<2598>\n<2597>");
    EXPECT_EQ(css, sheet + QLatin1Char('|') + sheet);
}

TEST(TemplateFill, OnlyPathsInATemplatesFolderAreTemplates)
{
    EXPECT_TRUE(IsDesignTemplatePath(QStringLiteral("/opt/calvetta/templates/AT-RES-Blue-News.htm")));
    EXPECT_TRUE(IsDesignTemplatePath(QStringLiteral("/opt/calvetta/Templates/at-res-Blue-News.htm")));
    EXPECT_FALSE(IsDesignTemplatePath(QStringLiteral("/home/ann/AT-RES-Blue-News.htm")));
    EXPECT_FALSE(IsDesignTemplatePath(QStringLiteral("/opt/calvetta/templates/AA-RES-Blue-News.htm")));
}

TEST(TemplateFill, AFileIsReadInItsEncodingCleanedAndFilled)
{
    testing::TempFolder folder;
    QDir().mkpath(folder.Path(QStringLiteral("templates")));
    const auto texts = NumberTexts();

    // A UTF-16 page that declares itself "unicode": the byte reader finds no page in it.
    const QString wide = folder.Path(QStringLiteral("templates/AT-STA-Wide-Page.htm"));
    QFile file(wide);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    file.write(utf16(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                    "charset=unicode\"><title>t</title></head><body><script>x()</script>"
                                    "<p>Grüße [#TEMPLATEITLE#]</p>[#TEMPLATEINFONOTR#]</body></html>")));
    file.close();
    const auto html = PrepareTemplateHtml(wide, texts, false, true, false);
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->contains(QLatin1String("charset=utf-8\">"))) << html->toStdString();
    EXPECT_TRUE(html->contains(QStringLiteral("<p>Grüße <2500></p>")));
    EXPECT_FALSE(html->contains(QLatin1String("<script")));
    EXPECT_FALSE(html->contains(QLatin1String("[#")));

    EXPECT_FALSE(PrepareTemplateHtml(folder.Path(QStringLiteral("templates/AT-STA-Gone.htm")), texts, false,
                                     true, true));
    const QString empty = folder.Path(QStringLiteral("empty.htm"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(PrepareTemplateHtml(empty, texts, false, true, true));
}

// A newsletter of the user's own, as mail programs need it: its doctype, its small-screen rules, its
// mso comment, text in its declared character set, a very long line and member placeholders in links all
// come through the import; only its design placeholders would be left alone, its footer ones filled.
TEST(TemplateFill, AnImportedNewsletterKeepsWhatMailNeeds)
{
    testing::TempFolder folder;
    const QString longLine = QStringLiteral("<p>") + QString(5000, QLatin1Char('x')) + QStringLiteral("</p>");
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"de\"><head>\n<meta http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=windows-1252\">\n<style>@media only screen and (max-width: "
            "600px) { .col { width:100% !important; } }</style>\n</head>\n<body>\n<!--[if mso]><table "
            "width=\"600\"><tr><td><![endif]-->\n<table width=\"600\"><tr><td>Grüße aus Köln</td></tr>"
            "<tr><td><a href=\"https://example.com/news?member=[EMAIL]&amp;list=##LISTNAME##\">Lesen</a>"
            "</td></tr></table>\n<!--[if mso]></td></tr></table><![endif]-->\n") +
        longLine + QStringLiteral("\n[#TEMPLATETEXT1#][#TEMPLATEUNSUBNOTR#]\n</body>\n</html>\n");
    const QString path = folder.Path(QStringLiteral("newsletter.htm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringEncoder("windows-1252")(page));
    file.close();

    const auto html = PrepareTemplateHtml(path, NumberTexts(), false, true, false);
    ASSERT_TRUE(html);
    for (const QString& kept :
         {QStringLiteral("<!DOCTYPE html>"), QStringLiteral("@media only screen and (max-width: 600px)"),
          QStringLiteral("<!--[if mso]><table width=\"600\"><tr><td><![endif]-->"),
          QStringLiteral("Grüße aus Köln"), QStringLiteral("charset=utf-8\""), longLine,
          QStringLiteral("href=\"https://example.com/news?member=[EMAIL]&amp;list=##LISTNAME##\""),
          QStringLiteral("[#TEMPLATETEXT1#]<p><2550></p>")})
        EXPECT_TRUE(html->contains(kept)) << kept.left(80).toStdString();
}

} // namespace
} // namespace calvetta::editor
