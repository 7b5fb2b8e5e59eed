// The design view as a user works it: typing, the keys that mark the message modified, Ctrl+K, the
// strip's commands and dialogs, and a message whose scripts must not run.
#include "design_world.h"
#include "editor/design/design_sync.h"
#include "editor/design/design_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace calvetta::testing {
namespace {

void ClickStrip(DesignWorld& world, const char* button)
{
    auto* tool = world.design->findChild<QToolButton*>(QString::fromLatin1(button));
    ASSERT_NE(tool, nullptr) << button;
    tool->click();
}

void PressOk(QDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
}

TEST(DesignView, FoldsBlanksAsItTakesADocument)
{
    struct Case
    {
        QString in;
        QString folded;
    } const cases[] = {
        {QStringLiteral("a\r\n\n\n\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\n\n\n\n\nb"), QStringLiteral("a\n\nb")},
        {QStringLiteral("a") + QString(9, QLatin1Char('\n')) + QStringLiteral("b"),
         QStringLiteral("a\n\n\nb")},
        {QStringLiteral("a") + QString(34, QLatin1Char(' ')) + QStringLiteral("b"), QStringLiteral("a b")},
        {QStringLiteral("a") + QString(35, QLatin1Char(' ')) + QStringLiteral("b"), QStringLiteral("a  b")},
        {QStringLiteral("<td>\tx\t</td>"), QStringLiteral("<td>x</td>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::FoldBlanks(c.in), c.folded) << c.in.toStdString();
}

TEST(DesignView, TypedTextReachesTheDocumentAndMarksTheMessage)
{
    DesignWorld world;
    world.design->LoadHtml(QStringLiteral("<html><body><p>World</p></body></html>"));
    EXPECT_FALSE(world.design->edited());
    world.FocusDocumentStart();

    // Ctrl alone begins a shortcut of the window (Ctrl+Q must not ask to save an untouched message);
    // an arrow key only moves the caret, yet the message counts as modified from then on.
    QTest::keyClick(world.DocumentKeys(), Qt::Key_Control);
    EXPECT_FALSE(world.context.modified());
    QTest::keyClick(world.DocumentKeys(), Qt::Key_Right);
    EXPECT_TRUE(world.context.modified());
    EXPECT_FALSE(world.design->edited());
    QTest::keyClick(world.DocumentKeys(), Qt::Key_Left);

    QTest::keyClicks(world.DocumentKeys(), QStringLiteral("Hello "));
    WaitUntil([&] { return world.Document().contains(QStringLiteral("Hello World")); });
    EXPECT_TRUE(world.design->edited());

    // No context menu, whatever the right button does.
    QTest::mouseClick(world.DocumentKeys(), Qt::RightButton, {}, QPoint(40, 20));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(DesignView, CtrlKAsksForALinkAndNeverReachesTheDocument)
{
    DesignWorld world;
    world.design->LoadHtml(QStringLiteral("<html><body><p>site</p></body></html>"));
    world.FocusDocumentStart();
    world.SelectContents(QStringLiteral("p"));

    // Cancelled: the key presses have marked the message all the same, and the text is untouched.
    AnswerDialog(QStringLiteral("insertLinkDialog"), [](QDialog& dialog) { dialog.reject(); });
    QTest::keyClick(world.DocumentKeys(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(world.context.modified());
    QTest::qWait(50);
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<p>site</p>"))) << world.Document().toStdString();

    AnswerDialog(QStringLiteral("insertLinkDialog"), [](QDialog& dialog) {
        auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("linkAddressEdit"));
        EXPECT_EQ(address->text(), QStringLiteral("http://"));
        address->clear();
        EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        address->setText(QStringLiteral("http://example.com/?m=##EMAIL##"));
        PressOk(dialog);
    });
    QTest::keyClick(world.DocumentKeys(), Qt::Key_K, Qt::ControlModifier);
    const QString document = world.Document();
    EXPECT_TRUE(document.contains(QStringLiteral("<a href=\"http://example.com/?m=##EMAIL##\">site</a>")))
        << document.toStdString();
}

TEST(DesignView, StripCommandsChangeTheDocument)
{
    DesignWorld world;
    world.design->LoadHtml(QStringLiteral("<html><body><p>Offer</p></body></html>"));
    world.FocusDocumentStart();
    world.SelectContents(QStringLiteral("p"));

    ClickStrip(world, "boldButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<b>Offer</b>"))) << world.Document().toStdString();
    EXPECT_TRUE(world.context.modified());
    EXPECT_TRUE(world.design->edited());

    world.files.colors.push_back(QColor(0x12, 0x34, 0x56));
    ClickStrip(world, "textColourButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("color=\"#123456\"")))
        << world.Document().toStdString();

    // A face from the font menu, chosen as a user would: the item made current, then Return.
    QTimer::singleShot(200, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Georgia"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ClickStrip(world, "fontButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("face=\"Georgia\"")))
        << world.Document().toStdString();

    // Dismissing the size menu changes nothing but still counts as an edit of the message.
    world.context.ClearModified();
    QTimer::singleShot(200, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    ClickStrip(world, "fontSizeButton");
    EXPECT_TRUE(world.context.modified());

    // An image from a file: a share path is refused in the field, a local one goes in as it stands.
    const QString image = world.Folder(QStringLiteral("pic one.png"));
    QImage(4, 4, QImage::Format_RGB32).save(image);
    AnswerDialog(QStringLiteral("insertImageDialog"), [&](QDialog& dialog) {
        auto* path = dialog.findChild<QLineEdit*>(QStringLiteral("imagePathEdit"));
        path->setText(QStringLiteral("//server/share/a.png"));
        EXPECT_TRUE(path->text().isEmpty());
        world.files.files.push_back(image);
        dialog.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
        EXPECT_EQ(path->text(), image);
        PressOk(dialog);
    });
    world.design->view()->RunScript(QStringLiteral("document.getSelection().collapseToEnd()"));
    ClickStrip(world, "imageButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<img src=\"") + image + QLatin1Char('"')))
        << world.Document().toStdString();
    ASSERT_FALSE(world.dialogs.shown.empty());
    EXPECT_EQ(world.dialogs.shown.front().text, world.texts.At(2950));

    // An image from the web needs an address of some length before OK may be pressed.
    AnswerDialog(QStringLiteral("insertImageDialog"), [](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("fromUrlRadio"))->click();
        auto* url = dialog.findChild<QLineEdit*>(QStringLiteral("imageUrlEdit"));
        EXPECT_EQ(url->text(), QStringLiteral("http://"));
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClicks(url, QStringLiteral("a.example/b.gif"));
        PressOk(dialog);
    });
    ClickStrip(world, "imageButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("src=\"http://a.example/b.gif\"")))
        << world.Document().toStdString();

    // The clipboard buttons are the engine's own; a paste lands at the caret.
    QApplication::clipboard()->setText(QStringLiteral("Pasted words"));
    ClickStrip(world, "pasteButton");
    WaitUntil([&] { return world.Document().contains(QStringLiteral("Pasted words")); });

    ClickStrip(world, "lineButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<hr>"))) << world.Document().toStdString();

    // Into the source, the local image goes embedded and the web one stays as it is.
    editor::SyncDesignToSource(world.workspace);
    const storage::CTmsgMessage& message = world.workspace.message;
    ASSERT_EQ(message.m_arrCidPath.size(), 1);
    EXPECT_EQ(message.m_arrCidPath.front(), image);
    EXPECT_TRUE(world.source->source().contains(QStringLiteral("src=\"cid:") + message.m_arrCidId.front()));
    EXPECT_TRUE(world.source->source().contains(QStringLiteral("src=\"http://a.example/b.gif\"")));
}

TEST(DesignView, TheDeleteButtonTakesTheCharacterAfterTheCaret)
{
    DesignWorld world;
    world.design->LoadHtml(QStringLiteral("<html><body><p>Offer</p></body></html>"));
    world.FocusDocumentStart();
    ClickStrip(world, "deleteButton");
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<p>ffer</p>"))) << world.Document().toStdString();
}

TEST(DesignView, APageOfOverAMegabyteLoadsWhole)
{
    DesignWorld world;
    QString rows;
    for (int row = 0; rows.size() < 1'200'000; ++row)
        rows += QStringLiteral("<tr><td>Zeile %1 mit Umlauten äöü</td></tr>").arg(row);
    world.design->LoadHtml(QStringLiteral("<html><body><table>") + rows +
                           QStringLiteral("</table></body></html>"));
    const QString document = world.Document();
    EXPECT_GT(document.size(), 1'200'000);
    EXPECT_TRUE(document.contains(rows.right(60)));
}

TEST(DesignView, InViewModeOnlyTheHelpIsLeft)
{
    DesignWorld world;
    world.design->DisableEditing();
    // A message loaded after the panel went read-only stays read-only.
    world.design->LoadHtml(QStringLiteral("<html><body><p>fixed</p></body></html>"));
    for (const QToolButton* button : world.design->findChildren<QToolButton*>())
        EXPECT_EQ(button->isEnabled(), button->objectName() == QLatin1String("helpButton"))
            << button->objectName().toStdString();
    world.FocusDocumentStart();
    QTest::keyClicks(world.DocumentKeys(), QStringLiteral("typed"));
    QTest::qWait(50);
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<p>fixed</p>")));
    EXPECT_FALSE(world.context.modified()); // closing asks nothing
}

TEST(DesignView, AChangeWithoutAMarkingKeyStillReachesTheSource)
{
    const QString original = QStringLiteral("<html><body><p>one two</p></body></html>");
    struct Case
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* present;
        const char* absent;
    } const cases[] = {
        {"Ctrl+Backspace deletes a word", Qt::Key_Backspace, Qt::ControlModifier, "<p>one", "two"},
        {"Shift+Insert pastes", Qt::Key_Insert, Qt::ShiftModifier, "<p>one twothree</p>", "<p>one two</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignWorld world;
        QApplication::clipboard()->setText(QStringLiteral("three"));
        world.source->SetSource(original);
        editor::SyncSourceToDesign(world.workspace);
        world.FocusDocumentStart();
        world.design->view()->RunScript(
            QStringLiteral("(function () { var t = document.querySelector('p').firstChild;"
                           " document.getSelection().collapse(t, t.length); })()"));
        QTest::keyClick(world.DocumentKeys(), c.key, c.modifiers);
        const auto shows = [&](const QString& html) {
            return html.contains(QLatin1String(c.present)) && !html.contains(QLatin1String(c.absent));
        };
        WaitUntil([&] { return shows(world.Document()); });

        editor::SyncDesignToSource(world.workspace);
        EXPECT_TRUE(shows(world.source->source())) << world.source->source().toStdString();
        EXPECT_TRUE(world.context.modified());
    }
}

TEST(DesignView, APageWhoseImagesNeverArriveStillLoads)
{
    // A web server that takes the request for the image and never answers it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    DesignWorld world;
    world.design->LoadHtml(QStringLiteral("<html><body><p>ready</p><img src=\"http://127.0.0.1:%1/logo.png\">"
                                          "</body></html>")
                               .arg(silent.serverPort()));
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<p>ready</p>")));
    // The view asks the web for its images (scripts stay off all the same).
    WaitUntil([&] { return silent.hasPendingConnections(); });
}

TEST(DesignView, AViewThatCannotWriteItsPageSaysSoAndNothingOfItReachesTheSource)
{
    DesignWorld world;
    world.source->SetSource(QStringLiteral("<html><body><p>kept</p></body></html>"));
    // The view's working folder cannot be made, even by root: the temporary folder is one of the kernel.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/proc");
    auto* broken = new editor::DesignPanel(world.workspace);
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    world.workspace.design = broken;
    world.window.addTab(broken, QStringLiteral("broken"));
    world.window.setCurrentWidget(broken);

    ASSERT_FALSE(world.dialogs.shown.empty());
    EXPECT_EQ(world.dialogs.shown.back().text, world.texts.At(4650));
    EXPECT_FALSE(broken->DocumentHtml().contains(QStringLiteral("<p>")));
    broken->PasteText(QStringLiteral("typed"));
    editor::SyncDesignToSource(world.workspace);
    EXPECT_EQ(world.source->source(), QStringLiteral("<html><body><p>kept</p></body></html>"));
}

TEST(DesignView, AMessagesScriptsDoNotRun)
{
    DesignWorld world;
    world.design->LoadHtml(QStringLiteral(
        "<html><head><title>untouched</title><script>document.title = 'inline ran';</script></head>"
        "<body onload=\"document.title = 'onload ran'\"><img src=\"missing.png\" "
        "onerror=\"document.title = 'onerror ran'\"><p id=\"p\">text</p>"
        "<script>document.getElementById('p').textContent = 'rewritten';</script></body></html>"));
    QTest::qWait(0);
    EXPECT_EQ(world.design->view()->page()->title(), QStringLiteral("untouched"));
    EXPECT_TRUE(world.Document().contains(QStringLiteral("<p id=\"p\">text</p>")));
}

} // namespace
} // namespace calvetta::testing
