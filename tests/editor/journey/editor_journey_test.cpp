// A newsletter from the first click to the members' mailboxes, done as its author does it in the real
// main window: a template picked in the gallery, words typed and made bold in the design view, a local
// image, a link and member fields put in, a file attached, the draft saved, closed and opened again
// from the drafts list, the members previewed, a test message sent, and the mailing handed to the next
// editor and scheduled there for a subset. The real service then delivers it, and each member of the
// subset, and no one else, receives the image, the attachment and their own values.
#include "editor/design/design_panel.h"
#include "editor/design/design_view.h"
#include "editor/sending/preview_panel.h"
#include "editor/sending/schedule_dialog.h"
#include "editor/sending/sending_world.h"
#include "editor/sending/subsets_dialog.h"
#include "editor/sending/test_message.h"
#include "editor/window/drafts_list.h"
#include "editor/window/editor_window_world.h"
#include "editor/window/header_form.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/service_run.h"
#include "texts/editor_texts.h"

#include <map>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::Literals::StringLiterals;

namespace calvetta::testing {
namespace {

using editor::Text;

const QString kShots = u"/tmp/calvetta-journey-shots/"_s;
const QString kTestAddress = u"me@example.org"_s;

// Ann and Bea live in Bern, the subset; Cy does not.
const std::vector<EditorMember> kMembers = {
    {u"ann@example.org"_s, u"Ann"_s, u"Bern"_s},
    {u"bea@example.org"_s, u"Bea"_s, u"Bern"_s},
    {u"cy@example.org"_s, u"Cy"_s, u"Oslo"_s},
};

template <class Widget> Widget& Child(QWidget& window, const QString& name)
{
    auto* child = window.findChild<Widget*>(name);
    if (!child)
        throw std::runtime_error("no control " + name.toStdString());
    return *child;
}

// Near the left end: a radio button that its layout stretches takes clicks on its indicator and text only.
void Click(QWidget& window, const QString& name)
{
    auto& button = Child<QAbstractButton>(window, name);
    QTest::mouseClick(&button, Qt::LeftButton, {},
                      QPoint(std::min(10, button.width() / 2), button.height() / 2));
}

void PressOk(QDialog& dialog)
{
    QPushButton* ok = Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Answers the next modal dialog of that kind with `act`; a dialog that `act` left open, because a check
// failed on the way, is dismissed so that the journey ends rather than hangs.
template <class Dialog> void Answer(std::function<void(Dialog&)> act)
{
    WhenModalShows<Dialog>([act = std::move(act)](Dialog& dialog) {
        act(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

// The mail as sent to `sentTo` for the member at `address` (the same but for a test message, which the
// author receives with the first member's values): their values in the subject, the To line, the words
// of both parts and the link, the logo as an inline part that the HTML refers to by its content id, and the
// programme as a part with its file name.
void ExpectDelivered(const QByteArray& raw, const QString& first, const QString& address,
                     const QString& sentTo)
{
    const ReadMessage mail = ReadWithPython(raw);
    EXPECT_TRUE(mail.defects.isEmpty()) << mail.defects.join(u'\n').toStdString();
    EXPECT_EQ(mail.headers[u"subject"_s].toString(), u"Autumn in Bern"_s);
    const QJsonArray to = mail.addresses[u"to"_s].toArray().at(0).toArray();
    EXPECT_EQ(to.at(0).toString(), first);
    EXPECT_EQ(to.at(1).toString(), sentTo);
    const ReadPart* plain = mail.Find(u"text/plain"_s);
    ASSERT_NE(plain, nullptr) << mail.structure.toStdString();
    EXPECT_TRUE(plain->content.contains((u"Dear "_s + first + u" of Bern, autumn is here."_s).toUtf8()))
        << plain->content.toStdString();
    const ReadPart* html = mail.Find(u"text/html"_s);
    ASSERT_NE(html, nullptr) << mail.structure.toStdString();
    const QString body = QString::fromUtf8(html->content);
    EXPECT_TRUE(body.contains(u"Dear "_s + first + u" of Bern,"_s)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"programme?who="_s + address)) << body.toStdString();
    const ReadPart* logoPart = mail.Find(u"image/png"_s);
    ASSERT_NE(logoPart, nullptr) << mail.structure.toStdString();
    QString id = logoPart->contentId;
    id.remove(u'<').remove(u'>');
    EXPECT_FALSE(id.isEmpty());
    EXPECT_TRUE(body.contains(u"src=\"cid:"_s + id + u'"')) << body.toStdString();
    EXPECT_EQ(QImage::fromData(logoPart->content).size(), QSize(60, 24));
    bool attached = false;
    for (const ReadPart& part : mail.parts)
        attached |= part.filename == u"Programme 2027.pdf"_s && part.content.startsWith("%PDF-1.4");
    EXPECT_TRUE(attached) << mail.structure.toStdString();
}

class EditorJourney : public EditorWindowTest, public ::testing::WithParamInterface<Language>
{
protected:
    QWidget& Banner(Text caption) { return Find<QWidget>(qPrintable(u"banner%1"_s.arg(int(caption)))); }
    void ClickBanner(Text caption) { QTest::mouseClick(&Banner(caption), Qt::LeftButton); }

    void ClickTab(editor::EditorTab tab)
    {
        QTabBar& bar = *workspace().form->tabBar();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(static_cast<int>(tab)).center());
        ASSERT_EQ(workspace().form->currentTab(), tab);
    }

    void ClickStrip(const char* button)
    {
        auto* tool = workspace().design->findChild<QToolButton*>(QLatin1String(button));
        ASSERT_NE(tool, nullptr) << button;
        QTest::mouseClick(tool, Qt::LeftButton);
    }

    QWidget* DocumentKeys() { return workspace().design->view()->focusProxy(); }
    QString Document() { return workspace().design->DocumentHtml(); }
    void Script(const QString& script) { workspace().design->view()->RunScript(script); }

    // Selects the first run of `text` in the document, as a drag of the mouse over it would.
    void SelectText(const QString& text)
    {
        Script(uR"((function (t) {
            var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            for (var node = walk.nextNode(); node; node = walk.nextNode()) {
                var at = node.data.indexOf(t);
                if (at < 0) continue;
                var range = document.createRange();
                range.setStart(node, at);
                range.setEnd(node, at + t.length);
                var selection = document.getSelection();
                selection.removeAllRanges();
                selection.addRange(range);
                return;
            }
        })('%1'))"_s.arg(text));
    }

    void Shoot(const QString& point)
    {
        QTest::qWait(600); // the web views paint on their own time
        QDir().mkpath(kShots);
        EXPECT_TRUE(session->window->grab().save(
            kShots + u"journey_%1_%2.png"_s.arg(LanguageCode(GetParam()), point)));
    }

    // The preview's page as its view holds it.
    QString PreviewPage()
    {
        QString page;
        bool read = false;
        workspace().preview->view()->page()->toHtml([&](const QString& html) {
            page = html;
            read = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return read; }));
        return page;
    }

    // Does `act` and waits until the preview it makes has loaded.
    void PreviewAfter(const std::function<void()>& act)
    {
        QSignalSpy shown(workspace().preview, &editor::PreviewPanel::shown);
        act();
        EXPECT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
    }

    // Picks the plain letter in the gallery that the Templates banner opens.
    void PickTemplate()
    {
        Answer<QDialog>([](QDialog& gallery) {
            ASSERT_EQ(gallery.objectName(), u"templateGallery"_s);
            auto& templates = Child<QTreeWidget>(gallery, u"templateList"_s);
            const QList<QTreeWidgetItem*> found = templates.findItems(u"Letter"_s, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            templates.setCurrentItem(found.front());
            QTest::mouseClick(&Child<QPushButton>(gallery, u"okButton"_s), Qt::LeftButton);
        });
        ClickBanner(Text::BannerTemplates);
        // The empty message has no table; the letter is laid out in them.
        ASSERT_TRUE(WaitUntil([&] { return Document().contains(u"<table"_s); }));
    }

    void InsertField(const QString& field)
    {
        auto& fields = Find<QComboBox>("fieldsBox");
        fields.setCurrentIndex(fields.findText(field));
        ASSERT_EQ(fields.currentText(), field);
        QTest::mouseClick(&Find<QPushButton>("insertContentButton"), Qt::LeftButton);
    }

    // Types into the design view and waits until the page has taken the keys: they travel to the page
    // on a way of their own, which a button's command that follows would otherwise overtake.
    void Type(const QString& keys)
    {
        DesignKeysFocused();
        QTest::keyClicks(DocumentKeys(), keys);
        const QString typed =
            QString::fromUtf8(QJsonDocument(QJsonArray{keys}).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(WaitUntil([&] {
            return workspace()
                .design->view()
                ->RunScript(
                    u"document.body.textContent.replace(/\\u00a0/g, ' ').includes(%1[0])"_s.arg(typed))
                .toBool();
        })) << keys.toStdString();
    }

    void DesignKeysFocused()
    {
        session->window->activateWindow();
        workspace().design->FocusSurface();
        ASSERT_TRUE(WaitUntil([&] { return DocumentKeys() && DocumentKeys()->hasFocus(); }));
    }
};

TEST_P(EditorJourney, ATemplateBecomesAMailingThatTheSubsetReceivesWithItsValues)
{
    QDir().mkpath(kShots);
    SmtpSink sink;
    world.StoreList(kMembers, sink.port());
    UseLanguage(GetParam());
    const QString image = scratch.Path(u"Logo Jazz.png"_s);
    QImage logo(60, 24, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(image));
    const QString programme = scratch.Path(u"Programme 2027.pdf"_s);
    WriteBytes(programme, "%PDF-1.4 the autumn programme\n");

    // A new message from a template, for the list Jazz.
    editor::MainWindow& first = Start();
    first.resize(1168, 860);
    PickTemplate();
    ASSERT_EQ(workspace().form->currentTab(), editor::EditorTab::Design);
    auto& lists = Find<QComboBox>("listBox");
    lists.setCurrentIndex(lists.findText(u"Jazz"_s));
    Q_EMIT lists.activated(lists.currentIndex());
    QTest::keyClicks(&Find<QLineEdit>("subjectEdit"), u"Autumn in "_s);
    auto& fields = Find<QComboBox>("fieldsBox");
    fields.setCurrentIndex(fields.findText(u"[City]"_s));
    QTest::mouseClick(&Find<QPushButton>("insertSubjectButton"), Qt::LeftButton);
    fields.setCurrentIndex(fields.findText(u"[First]"_s));
    QTest::mouseClick(&Find<QPushButton>("insertToButton"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>("toFormEdit").text(), u"\"[First]\" <[EMAIL]>"_s);
    Shoot(u"1_template"_s);
    // The field buttons stand apart, however long their captions are in the language.
    const QWidget& content = Find<QWidget>("insertContentButton");
    const QWidget& to = Find<QWidget>("insertToButton");
    EXPECT_GE(to.x() - (content.x() + content.width()), 8);

    // Typed at the start of the template's first words, a field after each greeting word.
    DesignKeysFocused();
    Script(uR"((function () {
        var first = Array.from(document.querySelectorAll('p')).find(p => p.textContent.length > 40);
        document.getSelection().collapse(first, 0);
    })())"_s);
    Type(u"Dear "_s);
    InsertField(u"[First]"_s);
    Type(u" of "_s);
    InsertField(u"[City]"_s);
    Type(u", autumn is here. See the programme. "_s);
    ASSERT_TRUE(WaitUntil([&] {
        return Document().contains(u"Dear [First] of [City], autumn is here. See the programme."_s);
    })) << Document().toStdString();
    SelectText(u"autumn is here."_s);
    ClickStrip("boldButton");
    EXPECT_TRUE(Document().contains(u"<b>autumn is here.</b>"_s)) << Document().toStdString();

    // The programme: a link on its words, and the logo after them.
    SelectText(u"the programme"_s);
    Answer<QDialog>([](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), u"insertLinkDialog"_s);
        auto& address = Child<QLineEdit>(dialog, u"linkAddressEdit"_s);
        address.clear();
        QTest::keyClicks(&address, u"https://jazz.example.org/programme?who=[EMAIL]"_s);
        PressOk(dialog);
    });
    ClickStrip("linkButton");
    Script(uR"((function () {
        var after = document.createRange();
        after.setStartAfter(document.querySelector('a[href*="programme"]'));
        var selection = document.getSelection();
        selection.removeAllRanges();
        selection.addRange(after);
    })())"_s);
    Answer<QDialog>([&](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), u"insertImageDialog"_s);
        files.files.push_back(image);
        QTest::mouseClick(&Child<QPushButton>(dialog, u"browseButton"_s), Qt::LeftButton);
        EXPECT_EQ(Child<QLineEdit>(dialog, u"imagePathEdit"_s).text(), image);
        PressOk(dialog);
    });
    ClickStrip("imageButton");
    ASSERT_TRUE(WaitUntil([&] { return Document().contains(u"<img src=\""_s + image); }))
        << Document().toStdString();
    EXPECT_TRUE(
        Document().contains(u"href=\"https://jazz.example.org/programme?who=[EMAIL]\">the programme</a>"_s))
        << Document().toStdString();

    // The programme also goes along as a file.
    files.files.push_back(programme);
    ClickBanner(Text::BannerAttach);
    ASSERT_EQ(workspace().form->currentTab(), editor::EditorTab::Attachments);
    EXPECT_EQ(Find<QTreeWidget>("attachmentsList").topLevelItem(0)->text(0), programme);
    ClickTab(editor::EditorTab::Design);
    EXPECT_TRUE(context().modified());
    Shoot(u"2_edited"_s);

    dialogs.shown.clear();
    ClickBanner(Text::BannerSave);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text.toStdString();
    EXPECT_FALSE(context().modified());
    const QString draft = workspace().messagePath;
    ASSERT_TRUE(draft.startsWith(world.DataFolder("msg/"))) << draft.toStdString();
    first.close();
    ASSERT_TRUE(first.ended() || !first.isVisible());

    // A fresh editor opens the draft from its drafts list; the next editor it starts is a stand-in.
    editor::MainWindow& window = Start({}, StandInProgramFolder());
    window.resize(1168, 860);
    Answer<editor::DraftsList>([](editor::DraftsList& drafts) {
        ASSERT_EQ(drafts.list()->topLevelItemCount(), 1);
        QTreeWidget& rows = *drafts.list();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                          rows.visualItemRect(rows.topLevelItem(0)).center());
        QTest::mouseClick(&Child<QPushButton>(drafts, u"loadButton"_s), Qt::LeftButton);
    });
    ClickBanner(Text::BannerOpen);
    EXPECT_EQ(workspace().messagePath, draft);
    EXPECT_EQ(Find<QLineEdit>("subjectEdit").text(), u"Autumn in [City]"_s);
    EXPECT_EQ(Find<QComboBox>("listBox").currentText(), u"Jazz"_s);
    const storage::CTmsgMessage& opened = workspace().message;
    ASSERT_EQ(opened.m_arrFilePath, QStringList{programme});
    ASSERT_EQ(opened.m_arrCidPath, QStringList{image});
    EXPECT_TRUE(opened.m_strHtml.contains(u"src=\"cid:"_s + opened.m_arrCidId.front() + u'"'))
        << opened.m_strHtml.toStdString();
    EXPECT_EQ(Find<QTreeWidget>("attachmentsList").topLevelItemCount(), 2);
    EXPECT_FALSE(context().modified());

    // The reopened draft shows its logo in the design view again, and going through the source and back
    // and saving once more embeds it once still, under one id that the HTML refers to.
    ClickTab(editor::EditorTab::Design);
    ASSERT_TRUE(WaitUntil([&] { return Document().contains(u"<img src=\""_s + image); }))
        << Document().toStdString();
    ClickTab(editor::EditorTab::Source);
    ClickTab(editor::EditorTab::Design);
    DesignKeysFocused();
    SelectText(u"Dear "_s);
    Script(u"document.getSelection().collapseToStart()"_s);
    Type(u"P.S. "_s);
    ClickBanner(Text::BannerSave);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text.toStdString();
    storage::CTmsgMessage resaved;
    ASSERT_TRUE(resaved.Load(draft));
    ASSERT_EQ(resaved.m_arrCidPath, QStringList{image});
    EXPECT_TRUE(resaved.m_strHtml.contains(u"P.S. "_s)) << resaved.m_strHtml.toStdString();
    EXPECT_EQ(resaved.m_strHtml.count(u"cid:"_s), 1) << resaved.m_strHtml.toStdString();
    EXPECT_EQ(resaved.m_strHtml.count(u"cid:"_s + resaved.m_arrCidId.front() + u'"'), 1);

    // The preview steps through the members in address order, each with their values.
    PreviewAfter([&] { ClickTab(editor::EditorTab::HtmlPreview); });
    EXPECT_TRUE(Find<QLineEdit>("toLine").text().endsWith(u" \"Ann\" <ann@example.org>"_s));
    EXPECT_TRUE(Find<QLineEdit>("subjectLine").text().endsWith(u" Autumn in Bern"_s));
    EXPECT_TRUE(PreviewPage().contains(u"Dear Ann of Bern,"_s));
    Shoot(u"3_preview"_s);
    PreviewAfter([&] { QTest::mouseClick(&Find<QToolButton>("nextButton"), Qt::LeftButton); });
    EXPECT_TRUE(Find<QLineEdit>("toLine").text().endsWith(u" \"Bea\" <bea@example.org>"_s));
    EXPECT_TRUE(PreviewPage().contains(u"Dear Bea of Bern,"_s));
    PreviewAfter([&] { QTest::mouseClick(&Find<QToolButton>("nextButton"), Qt::LeftButton); });
    EXPECT_TRUE(PreviewPage().contains(u"Dear Cy of Oslo,"_s));
    EXPECT_FALSE(context().modified());

    // A test message to the author's own address, through the list's server.
    Answer<editor::TestMessageDialog>([](editor::TestMessageDialog& dialog) {
        auto& address = Child<QLineEdit>(dialog, u"addressEdit"_s);
        address.clear();
        QTest::keyClicks(&address, kTestAddress);
        QSignalSpy ended(&dialog, &editor::TestMessageDialog::runEnded);
        QTest::mouseClick(&Child<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);
        EXPECT_TRUE(ended.count() > 0 || ended.wait(60000));
        QTest::mouseClick(&Child<QPushButton>(dialog, u"closeButton"_s), Qt::LeftButton);
    });
    ClickBanner(Text::BannerTest);
    ASSERT_TRUE(WaitUntil([&] { return !sink.ParsedMessages().empty(); }));
    EXPECT_EQ(sink.ParsedMessages().front().recipients, QStringList{kTestAddress});
    {
        SCOPED_TRACE("the test message");
        ExpectDelivered(sink.ParsedMessages().front().message, u"Ann"_s, u"ann@example.org"_s, kTestAddress);
    }
    EXPECT_TRUE(window.isEnabled());

    // Send hands a copy to the next editor, which schedules it for the members in Bern.
    ClickBanner(Text::BannerSend);
    EXPECT_TRUE(window.ended());
    const std::optional<QStringList> words = StartedWith();
    ASSERT_TRUE(words.has_value());
    ASSERT_EQ(words->size(), 2);
    EXPECT_EQ(words->front(), u"-SEND"_s);
    Answer<editor::ScheduleDialog>([](editor::ScheduleDialog& dialog) {
        Click(dialog, u"subsetRadio"_s);
        Answer<editor::SubsetsDialog>([](editor::SubsetsDialog& builder) {
            auto& field = Child<QComboBox>(builder, u"field1Box"_s);
            field.setCurrentIndex(field.findText(u"[City]"_s));
            QTest::keyClicks(&Child<QLineEdit>(builder, u"value1Edit"_s), u"Bern"_s);
            EXPECT_EQ(Child<QLineEdit>(builder, u"conditionEdit"_s).text(), u"[City]='Bern'"_s);
            Click(builder, u"okButton"_s);
        });
        Click(dialog, u"queryBuilderButton"_s);
        Click(dialog, u"sendButton"_s);
    });
    const editor::EditorStart next = editor::StartEditor(QStringList{u"tavoeditor"_s} + *words, dialogs,
                                                         files, BuiltProgramFolder() + QLatin1Char('/'));
    EXPECT_EQ(next.exitCode, 0);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text.toStdString();

    ServiceRun service(world.LocalSettings(), world.DataFolder());
    service.Start();
    ASSERT_TRUE(service.WaitForPrompt()) << service.Output();
    const auto finished = [&] {
        storage::ATASKS tasks(world.database());
        return tasks.Open() && !tasks.IsEOF() &&
               tasks.STATUS == static_cast<std::int32_t>(storage::TaskStatus::Finished);
    };
    ASSERT_TRUE(WaitUntil(finished)) << service.Output();

    std::map<QString, QByteArray> received;
    for (const SinkMessage& mail : sink.ParsedMessages()) {
        ASSERT_EQ(mail.recipients.size(), 1);
        if (mail.recipients.front() != kTestAddress)
            received.emplace(mail.recipients.front(), mail.message);
    }
    ASSERT_EQ(received.size(), 2u) << service.Output();
    for (const auto& [address, first] :
         {std::pair{u"ann@example.org"_s, u"Ann"_s}, {u"bea@example.org"_s, u"Bea"_s}}) {
        SCOPED_TRACE(address.toStdString());
        ASSERT_TRUE(received.contains(address));
        ExpectDelivered(received[address], first, address, address);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorJourney, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return LanguageCode(info.param).toStdString(); });

} // namespace
} // namespace calvetta::testing
