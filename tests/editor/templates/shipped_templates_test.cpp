// Every template shipped in the program folder fills completely in both languages, holds no script, and
// has its preview; the responsive ones carry the small-screen rules.
#include "editor/design/template_catalogue.h"
#include "editor/design/template_fill.h"
#include "support/temp_folder.h"
#include "template_texts.h"

#include <QImage>

namespace calvetta::editor {
namespace {

TEST(TemplateCatalogue, TitlesSplitIntoNameFieldAndKind)
{
    struct Case
    {
        const char* title;
        const char* name;
        const char* field;
        const char* kind;
    };
    const Case cases[] = {
        {"AT-RES-Blue-Newsletter", "Newsletter", "Blue", "RES"},
        {"AT-STA-Plain", "AT-STA-Plain", "-", "STA"},
        {"AT-XYZ-Red-Letter-Clean", "Letter-Clean", "Red", "XYZ"},
        // Without a dash after the kind's start the field is looked for from the title's start.
        {"AT-XYZ", "AT-XYZ", "AT", "-"},
        {"AT-", "AT-", "AT", "-"},
    };
    for (const Case& c : cases) {
        const auto entry = ParseTemplateTitle(QLatin1String(c.title));
        ASSERT_TRUE(entry) << c.title;
        EXPECT_EQ(entry->name, QLatin1String(c.name)) << c.title;
        EXPECT_EQ(entry->field, QLatin1String(c.field)) << c.title;
        EXPECT_EQ(entry->kind, QLatin1String(c.kind)) << c.title;
    }
    EXPECT_FALSE(ParseTemplateTitle(QStringLiteral("ATX-RES-Blue-News")));
}

TEST(TemplateCatalogue, APreviewIsAPngOrElseABmp)
{
    testing::TempFolder folder;
    for (const char* file : {"AT-RES-A-Both.htm", "AA-RES-A-Both.png", "AA-RES-A-Both.bmp",
                             "AT-RES-B-Bmp.htm", "AA-RES-B-Bmp.bmp", "AT-RES-C-None.htm"})
        testing::WriteBytes(folder.Path(QLatin1String(file)), "x");
    const auto templates = FindTemplates(folder.Path());
    ASSERT_EQ(templates.size(), 3u);
    EXPECT_TRUE(templates[0].preview.endsWith(QLatin1String("/AA-RES-A-Both.png")));
    EXPECT_TRUE(templates[1].preview.endsWith(QLatin1String("/AA-RES-B-Bmp.bmp")));
    EXPECT_TRUE(templates[2].preview.endsWith(QLatin1String("/AA-RES-C-None.png")));
}

TEST(ShippedTemplates, EachFillsCompletelyHasNoScriptAndHasAPreview)
{
    const auto templates = FindTemplates(testing::ShippedTemplates());
    ASSERT_GE(templates.size(), 6u);
    int responsive = 0;
    int fixed = 0;
    for (const auto language : {testing::Language::English, testing::Language::German}) {
        const auto texts = testing::LoadedTexts(language);
        for (const TemplateEntry& entry : templates) {
            SCOPED_TRACE(entry.path.toStdString());
            const auto html = PrepareTemplateHtml(entry.path, texts, false, true, true);
            ASSERT_TRUE(html);
            EXPECT_FALSE(html->contains(QLatin1String("[#")));
            EXPECT_FALSE(html->contains(QLatin1String("<script"), Qt::CaseInsensitive));
            EXPECT_TRUE(html->contains(texts.At(2550)));
            EXPECT_TRUE(html->contains(texts.At(2555)));
            EXPECT_TRUE(html->contains(QLatin1String("<!DOCTYPE html>")));
            if (entry.kind == QLatin1String("RES")) {
                ++responsive;
                EXPECT_TRUE(html->contains(QLatin1String("@media")));
            } else {
                ++fixed;
                EXPECT_EQ(entry.kind, QLatin1String("STA"));
            }
            const auto bare = PrepareTemplateHtml(entry.path, texts, false, false, false);
            EXPECT_FALSE(bare->contains(texts.At(2550)));
            EXPECT_FALSE(bare->contains(texts.At(2555)));
            EXPECT_FALSE(bare->contains(QLatin1String("[#")));
            EXPECT_FALSE(QImage(entry.preview).isNull()) << "no preview " << entry.preview.toStdString();
        }
    }
    EXPECT_GT(responsive, 0);
    EXPECT_GT(fixed, 0);
}

} // namespace
} // namespace calvetta::editor
