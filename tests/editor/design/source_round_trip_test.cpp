// HTML coming into the message through the source tab and going between the source and the design
// view: an imported page's local image becomes an embedded one, an unreadable file changes nothing, and
// a table-based newsletter keeps what matters to it through an edit in the design view, a save and a
// reopen of the message.
#include "design_world.h"
#include "editor/design/design_sync.h"
#include "editor/design/design_view.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace calvetta::testing {
namespace {

void ExpectNewsletterWhole(const QString& html, const QString& contentId)
{
    for (const QString& part :
         {QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""),
          QStringLiteral("@media only screen and (max-width: 600px) { .column { width: 100% !important; } }"),
          QStringLiteral("<!--[if mso]><style>table { border-collapse: collapse; }</style><![endif]-->"),
          QStringLiteral("Grüße aus Köln – 10 € Rabatt"), LongLine(),
          QStringLiteral("?id=##ID##&amp;m=##EMAIL##"),
          QStringLiteral("src=\"cid:") + contentId + QLatin1Char('"')})
        EXPECT_TRUE(html.contains(part)) << part.left(120).toStdString();
}

TEST(SourceTab, ImportEmbedsTheLocalImagesOfThePage)
{
    DesignWorld world;
    world.ShowSource();
    world.files.files.push_back(WriteNewsletter(world));
    world.source->findChild<QToolButton*>(QStringLiteral("importButton"))->click();

    const storage::CTmsgMessage& message = world.workspace.message;
    ASSERT_EQ(message.m_arrCidId.size(), 1);
    EXPECT_EQ(message.m_arrCidPath.front(), world.Folder(QStringLiteral("letter/images/logo.png")));
    EXPECT_EQ(message.m_arrCidType.front(), QStringLiteral("image/png"));
    ExpectNewsletterWhole(world.source->source(), message.m_arrCidId.front());
    EXPECT_TRUE(world.context.modified());

    // A file that cannot be read is reported and leaves the HTML and its images as they were.
    const QString before = world.source->source();
    world.files.files.push_back(world.Folder(QStringLiteral("letter/missing.htm")));
    world.source->findChild<QToolButton*>(QStringLiteral("importButton"))->click();
    EXPECT_EQ(world.source->source(), before);
    EXPECT_EQ(message.m_arrCidId.size(), 1);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.front().caption, world.texts.At(2137));
    EXPECT_EQ(world.dialogs.shown.front().text, world.texts.At(2138));
}

TEST(SourceTab, NewsletterSurvivesAnEditInTheDesignViewASaveAndAReopen)
{
    DesignWorld world;
    world.ShowSource();
    world.files.files.push_back(WriteNewsletter(world));
    world.source->OnImportHtml();
    const QString imported = world.source->source();
    const QString logo = world.Folder(QStringLiteral("letter/images/logo.png"));

    // In the view the image is its file; leaving the view unedited leaves the source alone.
    editor::SyncSourceToDesign(world.workspace);
    EXPECT_TRUE(world.Document().contains(QStringLiteral("src=\"") + logo + QLatin1Char('"')));
    editor::SyncDesignToSource(world.workspace);
    EXPECT_EQ(world.source->source(), imported);

    world.FocusDocumentStart();
    world.design->view()->RunScript(QStringLiteral(
        "document.getSelection().collapse(document.getElementById('greeting').firstChild, 0)"));
    QTest::keyClicks(world.DocumentKeys(), QStringLiteral("Hallo! "));
    WaitUntil([&] { return world.Document().contains(QStringLiteral("Hallo! Grüße")); });
    editor::SyncDesignToSource(world.workspace);

    const QString edited = world.source->source();
    const storage::CTmsgMessage& message = world.workspace.message;
    ASSERT_EQ(message.m_arrCidId.size(), 1);
    ExpectNewsletterWhole(edited, message.m_arrCidId.front());
    EXPECT_TRUE(edited.contains(QStringLiteral("Hallo! Grüße")));
    EXPECT_FALSE(edited.contains(logo)) << "the design view's file path must not reach the stored HTML";

    // Saved as a page from the design view: UTF-8, doctype first.
    const QString page = world.Folder(QStringLiteral("saved.htm"));
    world.files.files.push_back(page);
    world.design->findChild<QToolButton*>(QStringLiteral("saveHtmlButton"))->click();
    const QByteArray saved = ReadBytes(page);
    EXPECT_TRUE(saved.startsWith("<!DOCTYPE html PUBLIC")) << saved.left(40).toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Hallo! Grüße aus Köln").toUtf8()));

    world.workspace.message.m_strHtml = edited;
    const QString file = world.Folder(QStringLiteral("newsletter.msg9"));
    ASSERT_TRUE(world.workspace.message.Save(file));
    storage::CTmsgMessage reopened;
    ASSERT_TRUE(reopened.Load(file));
    ASSERT_EQ(reopened.m_arrCidId.size(), 1);
    ExpectNewsletterWhole(reopened.m_strHtml, reopened.m_arrCidId.front());
    EXPECT_TRUE(reopened.m_strHtml.contains(QStringLiteral("Hallo! Grüße")));
}

TEST(SourceTab, TheDesignViewsOpenButtonMakesAPageTheMessagesHtml)
{
    DesignWorld world;
    world.ShowDesign();
    world.files.files.push_back(WriteNewsletter(world));
    world.design->findChild<QToolButton*>(QStringLiteral("openHtmlButton"))->click();

    const storage::CTmsgMessage& message = world.workspace.message;
    ASSERT_EQ(message.m_arrCidId.size(), 1);
    ExpectNewsletterWhole(world.source->source(), message.m_arrCidId.front());
    EXPECT_TRUE(world.Document().contains(QStringLiteral("Grüße aus Köln")));
    EXPECT_TRUE(world.context.modified());
}

// A hand edit of the source goes through the design page untouched there: an image typed in gets
// embedded, one deleted is pruned, and a path that needs character references survives an edit.
TEST(SourceTab, LeavingTheDesignViewEmbedsWhatTheSourceNamesNow)
{
    DesignWorld world;
    QImage logo(16, 16, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString path = world.Folder(QStringLiteral("Tom & Jerry.png"));
    ASSERT_TRUE(logo.save(path, "PNG"));
    const QString escaped = QString(path).replace(u'&', QStringLiteral("&amp;"));
    const storage::CTmsgMessage& message = world.workspace.message;

    world.source->SetSource(
        QStringLiteral("<html><body><p>Hi</p><img src=\"%1\"></body></html>").arg(escaped));
    editor::SyncSourceToDesign(world.workspace);
    editor::SyncDesignToSource(world.workspace);
    ASSERT_EQ(message.m_arrCidId.size(), 1);
    EXPECT_EQ(message.m_arrCidPath.front(), path);
    EXPECT_TRUE(world.source->source().contains(QStringLiteral("src=\"cid:") + message.m_arrCidId.front()))
        << world.source->source().toStdString();

    // In the view the image stands under its path, written as an attribute needs it; an edit there
    // brings the "cid:" reference back.
    editor::SyncSourceToDesign(world.workspace);
    EXPECT_TRUE(world.Document().contains(QStringLiteral("src=\"") + escaped + u'"'))
        << world.Document().toStdString();
    world.design->PasteText(QStringLiteral("Hello "));
    editor::SyncDesignToSource(world.workspace);
    ASSERT_EQ(message.m_arrCidId.size(), 1);
    EXPECT_TRUE(world.source->source().contains(QStringLiteral("src=\"cid:") + message.m_arrCidId.front()))
        << world.source->source().toStdString();

    world.source->SetSource(QStringLiteral("<html><body><p>No image</p></body></html>"));
    editor::SyncSourceToDesign(world.workspace);
    editor::SyncDesignToSource(world.workspace);
    EXPECT_TRUE(message.m_arrCidId.isEmpty());
}

TEST(SourceTab, SourceModeKeepsTheDesignViewOutOfTheSource)
{
    DesignWorld world;
    world.ShowSource();
    world.source->SetSource(QStringLiteral("<html><body><p>raw</p></body></html>"));
    world.source->findChild<QCheckBox*>(QStringLiteral("sourceModeCheck"))->click();
    EXPECT_TRUE(world.context.htmlSourceMode);
    EXPECT_FALSE(world.design->isEnabled());

    editor::SyncSourceToDesign(world.workspace);
    EXPECT_TRUE(
        world.Document().contains(world.texts.At(2130).split(QLatin1Char('\n')).front().toHtmlEscaped()));
    editor::SyncDesignToSource(world.workspace);
    EXPECT_EQ(world.source->source(), QStringLiteral("<html><body><p>raw</p></body></html>"));

    // The switch cleared while the notice shows: the notice takes no typing, and nothing of it
    // reaches the source.
    world.context.htmlSourceMode = false;
    world.design->setEnabled(true);
    world.FocusDocumentStart();
    QTest::keyClicks(world.DocumentKeys(), QStringLiteral("typed"));
    QTest::qWait(100);
    EXPECT_FALSE(world.Document().contains(QStringLiteral("typed")));
    editor::SyncDesignToSource(world.workspace);
    EXPECT_EQ(world.source->source(), QStringLiteral("<html><body><p>raw</p></body></html>"));
    world.ShowSource();
    world.context.htmlSourceMode = true;

    // Typing in the source marks the message; setting it from outside does not.
    world.context.ClearModified();
    world.source->SetSource(QStringLiteral("<html></html>"));
    EXPECT_FALSE(world.context.modified());
    QTest::keyClicks(world.source->findChild<QPlainTextEdit*>(QStringLiteral("sourceEdit")),
                     QStringLiteral("x"));
    EXPECT_TRUE(world.context.modified());
}

} // namespace
} // namespace calvetta::testing
