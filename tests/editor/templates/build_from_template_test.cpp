// Loading a template into the message as the editor does: the filled page becomes the HTML source with
// its images embedded, the message is marked modified; a file that cannot be read leaves the HTML as it
// was and says so.
#include "editor/design/html_source_tab.h"
#include "editor/design/template_gallery.h"
#include "support/recording_dialogs.h"
#include "support/recording_file_dialogs.h"
#include "support/temp_folder.h"
#include "template_texts.h"
#include "texts/editor_texts.h"

#include <QFile>
#include <QImage>

namespace calvetta::editor {
namespace {

TEST(BuildFromTemplate, TheFilledTemplateWithItsImagesBecomesTheHtmlAndAnUnreadableFileChangesNothing)
{
    storage::LanguageTexts texts = testing::LoadedTexts(testing::Language::German);
    testing::RecordingDialogs dialogs;
    testing::RecordingFileDialogs files;
    EditorContext context(texts, dialogs, files);
    EditorWorkspace workspace(context);
    HtmlSourceTab source(workspace);
    workspace.source = &source;

    // A template of the program folder's kind, with a picture beside it.
    testing::TempFolder folder;
    QDir().mkpath(folder.Path(QStringLiteral("templates")));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(folder.Path(QStringLiteral("templates/logo.png"))));
    const QString path = folder.Path(QStringLiteral("templates/AT-STA-Test-Logo.htm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body><img src=\"logo.png\">"
               "<h1>[#TEMPLATEITLE#]</h1>[#TEMPLATEUNSUBNOTR#][#TEMPLATEINFONOTR#]</body></html>\n");
    file.close();

    BuildFromTemplate(workspace, path, false, true);
    const QString html = source.source();
    EXPECT_EQ(source.baseFile(), path);
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Unser Newsletter</h1>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(texts[Text::TemplateInfoLine]));
    EXPECT_FALSE(html.contains(texts[Text::TemplateUnsubscribeLine]));
    ASSERT_EQ(workspace.message.m_arrCidId.size(), 1);
    EXPECT_TRUE(
        html.contains(QStringLiteral("src=\"cid:") + workspace.message.m_arrCidId[0] + QLatin1Char('"')));
    EXPECT_TRUE(context.modified());
    EXPECT_TRUE(dialogs.shown.empty());

    context.ClearModified();
    BuildFromTemplate(workspace, folder.Path(QStringLiteral("templates/AT-STA-Gone-Page.htm")), true, true);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, texts[Text::ImportCaption]);
    EXPECT_EQ(dialogs.shown[0].text, texts[Text::ImportUnreadable]);
    EXPECT_EQ(source.source(), html);
    EXPECT_EQ(source.baseFile(), path);
    EXPECT_EQ(workspace.message.m_arrCidId.size(), 1);
    EXPECT_FALSE(context.modified());
}

} // namespace
} // namespace calvetta::editor
