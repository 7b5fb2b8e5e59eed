// The header form's rules for the recipient's name, the field buttons and the unsubscribe switch; the
// text tab's loading; the attachments tab; and the drafts list, all driven through their controls.
#include "editor/design/design_panel.h"
#include "editor/window/attachments_panel.h"
#include "editor/window/drafts_list.h"
#include "editor/window/header_form.h"
#include "editor/window/text_panel.h"
#include "editor_window_world.h"
#include "texts/editor_texts.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace calvetta::testing {
namespace {

using editor::EditorTab;
using editor::Text;

class EditorForm : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        world.StoreList({});
        Start();
        Find<QComboBox>("listBox").setCurrentIndex(0);
        Find<QComboBox>("listBox").activated(0);
    }
};

TEST_F(EditorForm, TheRecipientsNameLosesWhatWouldBreakTheAddress)
{
    struct Case
    {
        QString typed, name, form;
        bool told;
    } cases[] = {
        {u"Customer"_s, u"Customer"_s, u"\"Customer\" <[EMAIL]>"_s, false},
        {u"Bob <b@x>"_s, u"Bob bx"_s, u"\"Bob bx\" <[EMAIL]>"_s, true},
        {u"\"Ann\""_s, u"Ann"_s, u"\"Ann\" <[EMAIL]>"_s, true},
        {u"[EMAIL]"_s, u""_s, u"<[EMAIL]>"_s, true},
        {u""_s, u""_s, u"<[EMAIL]>"_s, false},
    };
    auto& name = Find<QLineEdit>("toNameEdit");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed.toStdString());
        dialogs.shown.clear();
        name.clear();
        name.setFocus();
        // Pasted, as a name copied from elsewhere arrives: one change.
        QApplication::clipboard()->setText(each.typed);
        QTest::keyClick(&name, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name.text(), each.name);
        EXPECT_EQ(Find<QLineEdit>("toFormEdit").text(), each.form);
        EXPECT_EQ(dialogs.shown.size(), each.told ? 1U : 0U);
        if (each.told) {
            EXPECT_EQ(name.cursorPosition(), name.text().size());
        }
    }
}

TEST_F(EditorForm, FieldButtonsPutThePlaceholderWhereTheyName)
{
    auto& fields = Find<QComboBox>("fieldsBox");
    fields.setCurrentIndex(fields.findText(QStringLiteral("[First]")));
    auto& subject = Find<QLineEdit>("subjectEdit");
    subject.setText(QStringLiteral("Hello !"));
    subject.setCursorPosition(6);
    QTest::mouseClick(&Find<QPushButton>("insertSubjectButton"), Qt::LeftButton);
    EXPECT_EQ(subject.text(), u"Hello [First]!"_s);

    QTest::mouseClick(&Find<QPushButton>("insertToButton"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>("toNameEdit").text(), u"[First]"_s); // brackets stay in a name
    EXPECT_EQ(Find<QLineEdit>("toFormEdit").text(), u"\"[First]\" <[EMAIL]>"_s);

    // Inserting [EMAIL] as the name takes it out again, with one word to the user.
    dialogs.shown.clear();
    Find<QLineEdit>("toNameEdit").clear();
    fields.setCurrentIndex(fields.findText(QStringLiteral("[EMAIL]")));
    QTest::mouseClick(&Find<QPushButton>("insertToButton"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>("toNameEdit").text(), u""_s);
    EXPECT_EQ(dialogs.shown.size(), 1U);

    // Into the content: on the text page through the clipboard, on the attachments page nowhere.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    workspace().form->ShowTab(EditorTab::Attachments);
    context().ClearModified();
    QTest::mouseClick(&Find<QPushButton>("insertContentButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), u"kept"_s);
    EXPECT_TRUE(context().modified());
    workspace().form->ShowTab(EditorTab::Text);
    QTest::mouseClick(&Find<QPushButton>("insertContentButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text(), u"[EMAIL]"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"[EMAIL]"_s);
}

TEST_F(EditorForm, TheSourcePageTakesTheFieldAtItsCaretAndGivesTheTextPartItsWords)
{
    workspace().form->ShowTab(EditorTab::Source);
    auto& source = Find<QPlainTextEdit>("sourceEdit");
    source.setPlainText(u"<html><body><p>Hello <b></b></p></body></html>"_s);
    QTextCursor caret = source.textCursor();
    caret.setPosition(source.toPlainText().indexOf(u"</b>"_s));
    source.setTextCursor(caret);
    QTest::mouseClick(&Find<QPushButton>("insertContentButton"), Qt::LeftButton);
    EXPECT_EQ(source.toPlainText(), u"<html><body><p>Hello <b>[EMAIL]</b></p></body></html>"_s);

    // In source mode the text part is made from the source as it stands.
    context().htmlSourceMode = true;
    workspace().form->ShowTab(EditorTab::Text);
    QTest::mouseClick(&Find<QToolButton>("textFromHtmlButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text().trimmed(), u"Hello [EMAIL]"_s);
}

// In design mode the text part is the rendered page, as the design view copies it to the clipboard.
TEST_F(EditorForm, TextFromHtmlInTheDesignViewTakesTheRenderedPage)
{
    workspace().design->LoadHtml(
        u"<html><body><p>Hello <b>world</b></p><ul><li>one</li></ul></body></html>"_s);
    QGuiApplication::clipboard()->setText(u"left over"_s);
    workspace().form->ShowTab(EditorTab::Text);
    QTest::mouseClick(&Find<QToolButton>("textFromHtmlButton"), Qt::LeftButton);
    const QString text = workspace().text->text();
    EXPECT_TRUE(text.startsWith(u"Hello world"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"one"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u'<'));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text); // the clipboard keeps the copy
    EXPECT_TRUE(context().modified());
}

// The text part holds at most 524288 characters; a longer file or paste is refused with a message.
TEST_F(EditorForm, TheTextPartRefusesTextLongerThanItsLimit)
{
    constexpr int kLimit = 524288;
    const QString line = QString(63, u'x') + u'\n';
    const QString full = line.repeated(kLimit / 64);
    const QString atLimit = scratch.Path(QStringLiteral("full.txt"));
    const QString over = scratch.Path(QStringLiteral("over.txt"));
    WriteBytes(atLimit, full.toUtf8());
    WriteBytes(over, (full + u'x').toUtf8());
    workspace().form->ShowTab(EditorTab::Text);
    files.files = {atLimit, over};
    QTest::mouseClick(&Find<QToolButton>("loadTextButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text().size(), kLimit);
    EXPECT_TRUE(dialogs.shown.empty());
    QTest::mouseClick(&Find<QToolButton>("loadTextButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text().size(), kLimit);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].text, context().texts.Format(Text::TextTooLong, {QString::number(kLimit)}));

    // Into a short text a paste fits until it would pass the limit.
    auto* paste = workspace().text->findChild<QToolButton*>(u"pasteButton"_s); // the design view has one too
    workspace().text->SetText(u"short"_s);
    QGuiApplication::clipboard()->setText(full.left(kLimit - 5));
    QTest::mouseClick(paste, Qt::LeftButton);
    EXPECT_EQ(workspace().text->text().size(), kLimit);
    workspace().text->SetText(u"short"_s);
    QGuiApplication::clipboard()->setText(full.left(kLimit - 4));
    QTest::mouseClick(paste, Qt::LeftButton);
    EXPECT_EQ(workspace().text->text(), u"short"_s);
    EXPECT_EQ(dialogs.shown.size(), 2U);
}

// Each of the three edits selects its whole text once when it gains the focus: typing replaces it, a
// second click places the caret.
TEST_F(EditorForm, TheSubjectNameAndDescriptionSelectTheirTextWhenTheyGainTheFocus)
{
    for (const char* name : {"subjectEdit", "toNameEdit", "descriptionEdit"}) {
        auto& edit = Find<QLineEdit>(name);
        edit.setText(u"Autumn concerts"_s);
        workspace().form->tabBar()->setFocus();
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(10, edit.height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(edit.selectedText(), u"Autumn concerts"_s) << name;
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(10, edit.height() / 2));
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit.hasSelectedText()) << name;
    }
}

TEST_F(EditorForm, TheUnsubscribeBannerSwitchesTheHeaderAndMarksTheMessage)
{
    auto& banner = Find<QToolButton>("banner2079");
    const QString before = workspace().message.m_strUnsubscribe;
    context().ClearModified();
    QTest::mouseClick(&banner, Qt::LeftButton);
    EXPECT_NE(workspace().message.m_strUnsubscribe, before);
    EXPECT_EQ(banner.isChecked(), workspace().message.m_strUnsubscribe == u"<UNSUBEMAIL>"_s);
    EXPECT_TRUE(context().modified());
    QTest::mouseClick(&banner, Qt::LeftButton);
    EXPECT_EQ(workspace().message.m_strUnsubscribe, before);
    EXPECT_EQ(banner.isChecked(), before == u"<UNSUBEMAIL>"_s);
}

TEST_F(EditorForm, TheTextTabReadsUtf8WithoutAMarkAndKeepsItsTextWhenAFileCannotBeRead)
{
    workspace().form->ShowTab(EditorTab::Text);
    const QString utf8 = scratch.Path(QStringLiteral("plain.txt"));
    WriteBytes(utf8, QStringLiteral("Grüße aus Köln\nZweite Zeile").toUtf8());
    files.files = {utf8};
    context().ClearModified();
    QTest::mouseClick(&Find<QToolButton>("loadTextButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text(), u"Grüße aus Köln\nZweite Zeile"_s);
    EXPECT_TRUE(context().modified());

    files.files = {scratch.Path(QStringLiteral("gone.txt"))};
    QTest::mouseClick(&Find<QToolButton>("loadTextButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text(), u"Grüße aus Köln\nZweite Zeile"_s);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].text,
              context().texts.Format(Text::TextUnreadable, {scratch.Path(u"gone.txt"_s)}));

    // Typing in the shown tab marks the message; clearing answered No changes nothing.
    context().ClearModified();
    QTest::keyClicks(&Find<QPlainTextEdit>("textEdit"), QStringLiteral("!"));
    EXPECT_TRUE(context().modified());
    const QString typed = workspace().text->text();
    dialogs.answers = {widgets::Answer::No};
    QTest::mouseClick(&Find<QToolButton>("clearTextButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().text->text(), typed);
}

TEST_F(EditorForm, AttachmentsGoOnTopImagesAtTheBottomAndRemoveTakesTheFirstMatch)
{
    workspace().form->ShowTab(EditorTab::Attachments);
    const QString file = scratch.Path(QStringLiteral("Programme.pdf"));
    const QString image = scratch.Path(QStringLiteral("Photo.JPG"));
    WriteBytes(file, "1234567");
    WriteBytes(image, "JPEG");
    files.files = {file, image, file};
    QTest::mouseClick(&Find<QToolButton>("addFileButton"), Qt::LeftButton);
    QTest::mouseClick(&Find<QToolButton>("addImageButton"), Qt::LeftButton);
    QTest::mouseClick(&Find<QToolButton>("addFileButton"), Qt::LeftButton);

    QTreeWidget& rows = Find<QTreeWidget>("attachmentsList");
    ASSERT_EQ(rows.topLevelItemCount(), 3);
    EXPECT_EQ(rows.topLevelItem(0)->text(0), file);
    EXPECT_EQ(rows.topLevelItem(0)->text(3), u"7 Bytes"_s);
    EXPECT_EQ(rows.topLevelItem(2)->text(0), image); // the path keeps its case
    EXPECT_EQ(rows.topLevelItem(2)->text(1), u"photo.jpg"_s);
    EXPECT_EQ(rows.topLevelItem(2)->text(2), u"image/jpeg"_s);
    const storage::CTmsgMessage& message = workspace().message;
    EXPECT_EQ(message.m_arrFilePath, (QStringList{file, file}));
    EXPECT_EQ(message.m_arrCidId, QStringList{u"photo.jpg"_s});

    rows.setCurrentItem(rows.topLevelItem(2));
    QTest::mouseClick(&Find<QToolButton>("removeFileButton"), Qt::LeftButton);
    rows.setCurrentItem(rows.topLevelItem(0));
    QTest::mouseClick(&Find<QToolButton>("removeFileButton"), Qt::LeftButton);
    EXPECT_EQ(rows.topLevelItemCount(), 1);
    EXPECT_EQ(message.m_arrFilePath, QStringList{file});
    EXPECT_TRUE(message.m_arrCidPath.isEmpty());

    // A cancelled chooser adds nothing but counts as a change.
    context().ClearModified();
    QTest::mouseClick(&Find<QToolButton>("addFileButton"), Qt::LeftButton);
    EXPECT_EQ(rows.topLevelItemCount(), 1);
    EXPECT_TRUE(context().modified());

    // The same image twice, or one of the same name from another folder, gets a content id of its own.
    const QString namesake = scratch.Path(QStringLiteral("more/photo.jpg"));
    QDir().mkpath(QFileInfo(namesake).path());
    WriteBytes(namesake, "JPEG");
    files.files = {image, image, namesake};
    for (int added = 0; added < 3; ++added)
        QTest::mouseClick(&Find<QToolButton>("addImageButton"), Qt::LeftButton);
    EXPECT_EQ(message.m_arrCidId, (QStringList{u"photo.jpg"_s, u"photo_2.jpg"_s, u"photo_3.jpg"_s}));
    EXPECT_EQ(rows.topLevelItem(3)->text(1), u"photo_3.jpg"_s);
}

TEST(AddedFileTypes, ByExtensionInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.TIF", "image/tiff"},
        {"b.mov", "video/quicktime"},
        {"c.aif", "audio/x-aiff"},
        {"d.wml", "text/vnd.wap.wml"},
        {"e.bmp", ""},
        {"noextension", ""},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(editor::AddedFileType(QLatin1String(name)), QLatin1String(type)) << name;
}

class DraftsListTest : public EditorWindowTest
{
protected:
    void WriteHead(const char* name, const QString& listId, const QString& subject, const QString& toForm)
    {
        storage::CTmsgMessage message;
        message.m_strListId = listId;
        message.m_strListName = listId.isEmpty() ? QString() : QStringLiteral("Jazz");
        message.m_strSubject = subject;
        message.m_strDescription = QStringLiteral("about ") + subject;
        message.m_strToForm = toForm;
        ASSERT_TRUE(message.Save(world.DataFolder("msg/") + QLatin1String(name)));
    }
};

TEST_F(DraftsListTest, ListsCompleteHeadsAndReturnsTheChosenPathOrTheWishForAnHtmlFile)
{
    world.StoreList({});
    WriteHead("a.msg9", kListId, QStringLiteral("Concerts"), QStringLiteral("<[EMAIL]>"));
    WriteHead("b.msg9", kListId, QString(), QStringLiteral("<[EMAIL]>"));
    WriteHead("c.msg9", QString(), QStringLiteral("No list"), QStringLiteral("<[EMAIL]>"));
    WriteBytes(world.DataFolder("msg/notes.txt"), "not a message");
    Start();

    editor::DraftsList drafts(context(), session->window.get());
    drafts.show();
    QTreeWidget& rows = *drafts.list();
    ASSERT_EQ(rows.topLevelItemCount(), 2);
    auto* load = drafts.findChild<QPushButton*>(QStringLiteral("loadButton"));
    EXPECT_FALSE(load->isEnabled());
    QTreeWidgetItem* untitled = rows.findItems(QString(), Qt::MatchExactly, 0).value(0);
    QTreeWidgetItem* concerts = rows.findItems(QStringLiteral("Concerts"), Qt::MatchExactly, 0).value(0);
    ASSERT_TRUE(untitled && concerts);
    EXPECT_EQ(concerts->text(1), u"Jazz"_s);
    EXPECT_EQ(concerts->text(2), u"about Concerts"_s);
    // Load follows clicks only: the focused list's current row is not a choice.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drafts));
    rows.setFocus();
    rows.setCurrentItem(concerts, 0, QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(load->isEnabled());
    const auto click = [&rows](QTreeWidgetItem* row) {
        const QPoint below(20, rows.visualItemRect(rows.topLevelItem(rows.topLevelItemCount() - 1)).bottom() +
                                   30);
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                          row ? rows.visualItemRect(row).center() : below);
    };
    click(untitled);
    EXPECT_FALSE(load->isEnabled()); // no subject: only a double click opens it
    click(concerts);
    EXPECT_TRUE(load->isEnabled());
    click(nullptr);
    EXPECT_FALSE(load->isEnabled());
    click(concerts);
    rows.clearSelection();
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_FALSE(drafts.isHidden() || drafts.result() == QDialog::Accepted); // none selected: nothing
    // The selected row is opened, not the current one.
    click(concerts);
    rows.setCurrentItem(untitled, 0, QItemSelectionModel::NoUpdate);
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_EQ(drafts.result(), QDialog::Accepted);
    EXPECT_EQ(drafts.chosenPath(), world.DataFolder(u"msg/a.msg9"_s));
    EXPECT_FALSE(drafts.alternativeChosen());

    editor::DraftsList again(context(), session->window.get());
    again.show();
    QTest::mouseClick(again.findChild<QPushButton*>(QStringLiteral("openHtmlButton")), Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_TRUE(again.alternativeChosen());
}

} // namespace
} // namespace calvetta::testing
