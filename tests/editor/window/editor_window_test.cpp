// The main window over a real installation: a loaded message fills the form, the save rules, saving
// and the main program's refresh request, the hand-over to the next editor for Send and New, and what
// the message and view modes take away.
#include "editor/design/html_source_tab.h"
#include "editor/window/attachments_panel.h"
#include "editor/window/drafts_list.h"
#include "editor/window/header_form.h"
#include "editor/window/text_panel.h"
#include "editor_window_world.h"
#include "storage/command_file.h"
#include "storage/recordsets.h"
#include "texts/editor_texts.h"
#include "texts/tavo_texts.h"
#include "widgets/link_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace calvetta::testing {
namespace {

using editor::EditorCommand;
using editor::Text;

class EditorWindow : public EditorWindowTest
{
protected:
    // A saved draft of the list "Jazz" with two attachments and one embedded image.
    QString WriteDraft(const QString& toForm = QStringLiteral("\"Customer\" <[EMAIL]>"),
                       const QString& listId = kListId)
    {
        storage::CTmsgMessage message;
        message.m_strListId = listId;
        message.m_strListName = QStringLiteral("Jazz");
        message.m_strSubject = QStringLiteral("Autumn concerts");
        message.m_strDescription = QStringLiteral("first draft");
        message.m_strToForm = toForm;
        message.m_strText = QStringLiteral("Dear [First],\nsee you.");
        message.m_strHtml = QStringLiteral("<html><body><p>Dear [First]</p></body></html>");
        for (const char* name : {"a.pdf", "b.txt"}) {
            const QString path = scratch.Path(QLatin1String(name));
            WriteBytes(path, "12345");
            message.AddAttachment(path, QLatin1String(name), QStringLiteral("5"));
        }
        WriteBytes(scratch.Path(QStringLiteral("logo.png")), "PNG");
        message.AddImage(scratch.Path(QStringLiteral("logo.png")), QStringLiteral("20261229120000.001"),
                         QStringLiteral("image/png"), QStringLiteral("3"));
        const QString path = world.DataFolder("msg/draft.msg9");
        EXPECT_TRUE(message.Save(path));
        return path;
    }

    // A list linked to an outside table whose address column "mail" is one of its fields.
    void StoreLinkedList()
    {
        storage::ALISTDB lists(world.database());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = QStringLiteral("L2");
        lists.LISTNAME = QStringLiteral("Blues");
        lists.LISTEMAIL = QStringLiteral("blues@example.org");
        lists.LISTFNAME = QStringLiteral("Blues Club");
        lists.EXTTYPE = 1;
        lists.EXTEMAILFIELD = QStringLiteral("mail");
        lists.EXTNUMOFIELDS = 3;
        lists.F1 = QStringLiteral("Zip");
        lists.F2 = QStringLiteral("mail");
        lists.F3 = QStringLiteral("Name");
        ASSERT_TRUE(lists.Update());
    }

    QStringList FieldsOffered()
    {
        QStringList items;
        auto& box = Find<QComboBox>("fieldsBox");
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }
};

TEST_F(EditorWindow, StartIsRefusedWithAReasonWithoutALanguageOrADataFolder)
{
    struct Case
    {
        const char* key;
        const char* value;
        QString caption;
    } cases[] = {
        {"LANG", "klingon.txt", u"Critical Error"_s},
        {"DATADIR", "", u"Message Editor"_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.key);
        EditorWorld installation(Backend::Embedded);
        ASSERT_TRUE(Profile(installation.LocalSettings())
                        .Write(u"TAVO"_s, QLatin1String(each.key), QLatin1String(each.value)));
        RecordingDialogs told;
        const editor::EditorStart start =
            editor::StartEditor({u"tavoeditor"_s}, told, files, BuiltProgramFolder() + QLatin1Char('/'));
        EXPECT_FALSE(start.session);
        EXPECT_EQ(start.exitCode, editor::kStartRefused);
        ASSERT_EQ(told.shown.size(), 1U);
        EXPECT_EQ(told.shown[0].severity, widgets::Severity::Error);
        EXPECT_EQ(told.shown[0].caption, each.caption);
    }
}

TEST_F(EditorWindow, LoadingADraftFillsTheFormThePanelsAndTheAttachments)
{
    world.StoreList({});
    StoreLinkedList();
    editor::MainWindow& window = Start({WriteDraft()});

    EXPECT_EQ(Find<QComboBox>("listBox").currentText(), u"Jazz"_s);
    EXPECT_EQ(Find<QLineEdit>("fromEdit").text(), u"\"Jazz Club\" <jazz@example.org>"_s);
    EXPECT_EQ(Find<QLineEdit>("senderNameEdit").text(), u"Jazz Club"_s);
    EXPECT_EQ(Find<QLineEdit>("toNameEdit").text(), u"Customer"_s);
    EXPECT_EQ(Find<QLineEdit>("toFormEdit").text(), u"\"Customer\" <[EMAIL]>"_s);
    EXPECT_EQ(Find<QLineEdit>("subjectEdit").text(), u"Autumn concerts"_s);
    EXPECT_EQ(FieldsOffered(), (QStringList{u"[City]"_s, u"[EMAIL]"_s, u"[First]"_s}));
    EXPECT_EQ(Find<QComboBox>("fieldsBox").currentText(), u"[EMAIL]"_s);
    EXPECT_EQ(workspace().text->text(), u"Dear [First],\nsee you."_s);

    QTreeWidget& rows = Find<QTreeWidget>("attachmentsList");
    ASSERT_EQ(rows.topLevelItemCount(), 3);
    EXPECT_EQ(rows.topLevelItem(0)->text(1), u"Attachment"_s);
    EXPECT_EQ(rows.topLevelItem(1)->text(3), u"5 Bytes"_s);
    EXPECT_EQ(rows.topLevelItem(2)->text(2), u"image/png"_s);
    // Loading is no change.
    EXPECT_FALSE(context().modified());
    EXPECT_EQ(window.windowTitle(), context().texts[Text::TitleUnchanged]);

    // A linked list offers its address column as [EMAIL], once.
    Find<QComboBox>("listBox").setCurrentIndex(0);
    Find<QComboBox>("listBox").activated(0);
    EXPECT_EQ(Find<QComboBox>("listBox").currentText(), u"Blues"_s);
    EXPECT_EQ(FieldsOffered(), (QStringList{u"[EMAIL]"_s, u"[Name]"_s, u"[Zip]"_s}));
    // Choosing a list drops the name typed for the old one.
    EXPECT_EQ(Find<QLineEdit>("toNameEdit").text(), u""_s);
    EXPECT_EQ(Find<QLineEdit>("toFormEdit").text(), u"<[EMAIL]>"_s);
    EXPECT_TRUE(context().modified());
    EXPECT_EQ(window.windowTitle(), context().texts[Text::TitleModified]);
}

TEST_F(EditorWindow, ADraftOfAListThatIsGoneOrAnUnreadableFileOpensWithoutAList)
{
    world.StoreList({});
    Start({WriteDraft(QStringLiteral("<[EMAIL]>"), QStringLiteral("L9"))});
    EXPECT_EQ(Find<QComboBox>("listBox").currentIndex(), -1);
    EXPECT_EQ(Find<QLineEdit>("toNameEdit").text(), u""_s);
    EXPECT_EQ(Find<QLineEdit>("subjectEdit").text(), u"Autumn concerts"_s);

    Start({world.DataFolder("msg/missing.msg9")});
    EXPECT_EQ(Find<QLineEdit>("subjectEdit").text(), u""_s);
    EXPECT_FALSE(context().modified());
}

TEST_F(EditorWindow, AnHtmlFileStartsANewMessageThatIsNotYetSaved)
{
    world.StoreList({});
    const QString page = scratch.Path(u"Autumn News.html"_s);
    WriteBytes(page, "<html><head><title>News</title></head><body><p>Autumn in the park</p></body></html>");
    editor::MainWindow& window = Start({u"-HTML"_s, page});
    EXPECT_TRUE(workspace().source->source().contains(u"Autumn in the park"_s));
    EXPECT_TRUE(context().modified());
    EXPECT_EQ(window.windowTitle(), context().texts[Text::TitleModified]);
    EXPECT_EQ(Find<QLineEdit>("subjectEdit").text(), u""_s);
}

TEST_F(EditorWindow, SavingNeedsAListAndASubjectAndNamesANewMessageOnce)
{
    world.StoreList({});
    editor::MainWindow& window = Start();
    // Neither a test nor a save without a list; the test writes no copy.
    window.Run(EditorCommand::Test);
    EXPECT_EQ(Told(), std::vector<QString>{context().texts[Text::TestNeedsList]});
    EXPECT_TRUE(QDir(world.DataFolder("temp")).isEmpty());
    dialogs.shown.clear();
    EXPECT_FALSE(window.CanSave());
    Find<QComboBox>("listBox").setCurrentIndex(0);
    EXPECT_FALSE(window.CanSave());
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Hello"));
    EXPECT_TRUE(window.CanSave());
    EXPECT_EQ(Told(), (std::vector<QString>{context().texts[Text::ChooseListFirst],
                                            context().texts[Text::SubjectMissing]}));

    window.PrepareSave();
    const QString name = workspace().message.m_strFileName;
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{1,8}[0-9A-F]{1,8}\\.msg9$")).match(name).hasMatch())
        << qPrintable(name);
    EXPECT_EQ(workspace().message.m_strListId, kListId);
    window.PrepareSave();
    EXPECT_EQ(workspace().message.m_strFileName, name);

    // A message with nothing in it is no change worth a question.
    Find<QLineEdit>("subjectEdit").clear();
    EXPECT_TRUE(context().modified());
    window.PrepareSave();
    EXPECT_FALSE(context().modified());
    EXPECT_EQ(window.windowTitle(), context().texts[Text::TitleUnchanged]);
}

TEST_F(EditorWindow, SaveWritesTheDraftAndAsksTheMainProgramToRefresh)
{
    world.StoreList({});
    editor::MainWindow& window = Start({WriteDraft()});
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Winter concerts"));
    window.Run(EditorCommand::Save);
    EXPECT_FALSE(context().modified());
    EXPECT_EQ(workspace().messagePath, world.DataFolder(u"msg/draft.msg9"_s));
    storage::CTmsgMessage saved;
    ASSERT_TRUE(saved.Load(world.DataFolder("msg/draft.msg9")));
    EXPECT_EQ(saved.m_strSubject, u"Winter concerts"_s);
    EXPECT_EQ(saved.m_strToForm, u"\"Customer\" <[EMAIL]>"_s);
    EXPECT_EQ(saved.m_arrFilePath.size(), 2);
    EXPECT_EQ(storage::CommandFile(world.DataFolder()).TakeGuiCommand(), storage::GuiCommand::RefreshAll);

    // Save as new keeps the old file and writes another.
    window.Run(EditorCommand::SaveAsNew);
    EXPECT_NE(workspace().messagePath, world.DataFolder(u"msg/draft.msg9"_s));
    EXPECT_TRUE(QFile::exists(workspace().messagePath));
    EXPECT_TRUE(QFile::exists(world.DataFolder("msg/draft.msg9")));
}

// A save, and leaving the source page, wait for the design view to load its document again; what the
// user does meanwhile would otherwise run inside them.
TEST_F(EditorWindow, WhileTheDesignViewIsWaitedForTabsCommandsAndCloseAreRefused)
{
    world.StoreList({});
    editor::MainWindow& window = Start({WriteDraft()});
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Winter concerts"));
    QTabBar& tabs = *workspace().form->tabBar();
    const auto clickTab = [&tabs](editor::EditorTab tab) {
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(static_cast<int>(tab)).center());
    };
    bool duringSave = false;
    QTimer::singleShot(0, &window, [&] {
        duringSave = workspace().form->commands().busy();
        clickTab(editor::EditorTab::Attachments);
        window.Run(EditorCommand::SaveAsNew);
        window.close();
    });
    window.Run(EditorCommand::Save);
    ASSERT_TRUE(duringSave);
    EXPECT_EQ(tabs.currentIndex(), static_cast<int>(editor::EditorTab::Design));
    EXPECT_EQ(workspace().form->currentTab(), editor::EditorTab::Design);
    EXPECT_EQ(workspace().messagePath, world.DataFolder(u"msg/draft.msg9"_s)); // no second file
    EXPECT_EQ(QDir(world.DataFolder("msg")).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.ended());

    // Once the save is done the tab bar and the commands answer again.
    clickTab(editor::EditorTab::Attachments);
    EXPECT_EQ(workspace().form->currentTab(), editor::EditorTab::Attachments);

    // Leaving the source page refills the design view and waits the same way.
    clickTab(editor::EditorTab::Source);
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Spring concerts"));
    bool duringChange = false;
    QTimer::singleShot(0, &window, [&] {
        duringChange = workspace().form->commands().busy();
        clickTab(editor::EditorTab::Text);
        window.Run(EditorCommand::Save);
    });
    clickTab(editor::EditorTab::Design);
    ASSERT_TRUE(duringChange);
    EXPECT_EQ(tabs.currentIndex(), static_cast<int>(editor::EditorTab::Design));
    EXPECT_EQ(workspace().form->currentTab(), editor::EditorTab::Design);
    storage::CTmsgMessage saved;
    ASSERT_TRUE(saved.Load(world.DataFolder("msg/draft.msg9")));
    EXPECT_EQ(saved.m_strSubject, u"Winter concerts"_s);
}

TEST_F(EditorWindow, AFailedSaveIsReportedAndTheMessageStaysOpenAndModified)
{
    world.StoreList({});
    editor::MainWindow& window = Start({WriteDraft()});
    // The drafts folder has become a file: nothing can be written under it.
    ASSERT_TRUE(QDir(world.DataFolder("msg")).removeRecursively());
    WriteBytes(world.DataFolder("msg"), "not a folder");
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Winter concerts"));
    window.Run(EditorCommand::SaveAndExit);
    EXPECT_FALSE(window.ended());
    EXPECT_TRUE(context().modified());
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().caption, context().texts[Text::SaveFailedCaption]);
    EXPECT_EQ(storage::CommandFile(world.DataFolder()).TakeGuiCommand(), u""_s);
}

TEST_F(EditorWindow, SendWritesACopyAndHandsItToTheNextEditor)
{
    world.StoreList({});
    const QString draft = WriteDraft();
    const QByteArray before = ReadBytes(draft);
    editor::MainWindow& window = Start({draft}, StandInProgramFolder());
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Changed, not saved"));
    dialogs.answers = {widgets::Answer::No};
    window.Run(EditorCommand::Send);

    const QString copy = world.DataFolder("temp/draft.msg9");
    EXPECT_EQ(StartedWith(), (QStringList{u"-SEND"_s, copy}));
    EXPECT_TRUE(window.ended());
    storage::CTmsgMessage sent;
    ASSERT_TRUE(sent.Load(copy));
    EXPECT_EQ(sent.m_strSubject, u"Changed, not saved"_s);
    EXPECT_EQ(ReadBytes(draft), before); // answered No: the draft stays as it was

    // The next editor, started with those words, shows the scheduling dialog for the copy and nothing else.
    QString scheduled;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != u"scheduleDialog"_s)
            return;
        scheduled = dialog->findChild<QLineEdit*>(u"subjectEdit"_s)->text();
        dialog->close();
    });
    look.start();
    const editor::EditorStart next =
        editor::StartEditor(QStringList{u"tavoeditor"_s} + StartedWith().value(), dialogs, files,
                            BuiltProgramFolder() + QLatin1Char('/'));
    EXPECT_FALSE(next.session);
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_EQ(scheduled, u"Changed, not saved"_s);
}

TEST_F(EditorWindow, SendStopsWhenTheCopyCannotBeWrittenOrTheNextEditorCannotStart)
{
    world.StoreList({});
    {
        editor::MainWindow& window = Start({WriteDraft()}, StandInProgramFolder());
        ASSERT_TRUE(QDir(world.DataFolder("temp")).removeRecursively());
        WriteBytes(world.DataFolder("temp"), "not a folder");
        window.Run(EditorCommand::Send);
        EXPECT_FALSE(window.ended());
        EXPECT_EQ(StartedWith(), std::nullopt);
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text,
                  context().texts.Format(Text::CopyFailed, {world.DataFolder(u"temp/draft.msg9"_s)}));
    }
    QFile::remove(world.DataFolder("temp"));
    QDir().mkpath(world.DataFolder("temp"));
    {
        // A program folder without a tavoeditor: the start is reported and no copy is left behind.
        const QString folder = StandInProgramFolder();
        QFile::remove(folder + QLatin1String("tavoeditor"));
        editor::MainWindow& window = Start({WriteDraft()}, folder);
        window.Run(EditorCommand::Send);
        EXPECT_FALSE(window.ended());
        EXPECT_FALSE(QFile::exists(world.DataFolder("temp/draft.msg9")));
        EXPECT_EQ(dialogs.shown.back().caption, context().texts[gui::Text::CannotStartCaption]);
    }
}

TEST_F(EditorWindow, NewWithoutChangesStartsAnEmptyEditorAtOnce)
{
    world.StoreList({});
    editor::MainWindow& window = Start({WriteDraft()}, StandInProgramFolder());
    window.Run(EditorCommand::New);
    EXPECT_EQ(StartedWith(), QStringList{});
    EXPECT_TRUE(window.ended());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(EditorWindow, OpenLoadsTheChosenDraftOrHandsAnHtmlFileToTheNextEditor)
{
    world.StoreList({});
    editor::MainWindow& window = Start({}, StandInProgramFolder());
    WriteDraft();
    // The drafts list is modal: the user's clicks arrive once it shows.
    const auto clickInDrafts = [](const char* button, bool chooseFirst) {
        QTimer::singleShot(0, [button, chooseFirst] {
            auto* drafts = qobject_cast<editor::DraftsList*>(QApplication::activeModalWidget());
            ASSERT_NE(drafts, nullptr);
            if (chooseFirst) {
                QTreeWidget& rows = *drafts->list();
                QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                                  rows.visualItemRect(rows.topLevelItem(0)).center());
            }
            QTest::mouseClick(drafts->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        });
    };
    clickInDrafts("loadButton", true);
    window.Run(EditorCommand::Open);
    EXPECT_EQ(Find<QLineEdit>("subjectEdit").text(), u"Autumn concerts"_s);
    EXPECT_FALSE(context().modified());
    EXPECT_FALSE(window.ended());

    const QString page = scratch.Path(u"News Letter.html"_s);
    WriteBytes(page, "<html><body>Hi</body></html>");
    files.files = {page};
    clickInDrafts("openHtmlButton", false);
    window.Run(EditorCommand::Open);
    EXPECT_EQ(StartedWith(), (QStringList{u"-HTML"_s, page})); // one word, blanks and all
    EXPECT_TRUE(window.ended());
}

TEST_F(EditorWindow, TheTemplateModeOpensTheWindowOnlyForAChosenTemplate)
{
    world.StoreList({});
    // The user answers the gallery once it shows: `choose` picks the first template in source mode.
    const auto answerGallery = [](bool choose) {
        auto* answer = new QTimer;
        answer->setInterval(10);
        QObject::connect(answer, &QTimer::timeout, [answer, choose] {
            QWidget* gallery = QApplication::activeModalWidget();
            if (!gallery || gallery->objectName() != u"templateGallery"_s)
                return;
            answer->stop();
            answer->deleteLater();
            if (choose) {
                auto* templates = gallery->findChild<QTreeWidget*>(u"templateList"_s);
                templates->setCurrentItem(templates->topLevelItem(0));
                gallery->findChild<QCheckBox*>(u"sourceModeCheck"_s)->setChecked(true);
            }
            QTest::mouseClick(gallery->findChild<QPushButton*>(choose ? u"okButton"_s : u"cancelButton"_s),
                              Qt::LeftButton);
        });
        answer->start();
    };
    answerGallery(false);
    const editor::EditorStart cancelled = editor::StartEditor({u"tavoeditor"_s, u"-TEMPLATES"_s}, dialogs,
                                                              files, BuiltProgramFolder() + QLatin1Char('/'));
    EXPECT_FALSE(cancelled.session);
    EXPECT_EQ(cancelled.exitCode, 0);

    answerGallery(true);
    Start({u"-TEMPLATES"_s});
    EXPECT_TRUE(context().htmlSourceMode);
    EXPECT_EQ(workspace().form->currentTab(), editor::EditorTab::Source);
    EXPECT_FALSE(context().modified());
}

TEST_F(EditorWindow, ExitKeepsTheRectangleEvenWhenTheQuestionIsCancelled)
{
    world.StoreList({});
    editor::MainWindow& window = Start({WriteDraft()});
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Changed"));
    dialogs.answers = {widgets::Answer::Cancel};
    window.Run(EditorCommand::Exit);
    EXPECT_FALSE(window.ended());
    EXPECT_TRUE(window.isVisible());
    const Profile local(world.LocalSettings());
    EXPECT_GE(local.ReadInt(QStringLiteral("IEDITOR"), QStringLiteral("RIGHT"), 0) -
                  local.ReadInt(QStringLiteral("IEDITOR"), QStringLiteral("LEFT"), 0),
              980);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].caption, context().texts[Text::ExitCaption]);

    dialogs.answers = {widgets::Answer::No};
    window.Run(EditorCommand::Exit);
    EXPECT_TRUE(window.ended());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(EditorWindow, MessageModeSavesBackToItsFileWithoutAList)
{
    const QString file = world.DataFolder("default/subscribe.msg9");
    QDir().mkpath(world.DataFolder("default"));
    storage::CTmsgMessage reply;
    reply.m_strListId = reply.m_strListName = QStringLiteral("DEFAULT");
    reply.m_strSubject = QStringLiteral("Welcome");
    reply.m_strToForm = QStringLiteral("<[EMAIL]>");
    ASSERT_TRUE(reply.Save(file));
    editor::MainWindow& window = Start({QStringLiteral("-MSG"), file});

    EXPECT_EQ(window.action(EditorCommand::New), nullptr);
    EXPECT_EQ(window.action(EditorCommand::Open), nullptr);
    EXPECT_EQ(window.action(EditorCommand::SaveAsNew), nullptr);
    EXPECT_EQ(window.action(EditorCommand::Send), nullptr);
    EXPECT_NE(window.action(EditorCommand::Save), nullptr);
    EXPECT_EQ(window.menuBar()->actions().size(), 5);
    for (const char* name : {"listBox", "descriptionEdit", "fieldsBox", "toNameEdit", "insertContentButton"})
        EXPECT_FALSE(Find<QWidget>(name).isEnabled()) << name;
    EXPECT_TRUE(Find<QWidget>("banner2075").isVisible());  // Save stays
    EXPECT_FALSE(Find<QWidget>("banner2073").isVisible()); // Send goes

    Find<QLineEdit>("subjectEdit").clear();
    window.Run(EditorCommand::Save);
    EXPECT_EQ(dialogs.shown.back().text, context().texts[Text::SubjectMissing]);
    Find<QLineEdit>("subjectEdit").setText(QStringLiteral("Welcome to [First]"));
    window.Run(EditorCommand::Save);
    storage::CTmsgMessage saved;
    ASSERT_TRUE(saved.Load(file));
    EXPECT_EQ(saved.m_strSubject, u"Welcome to [First]"_s);
    EXPECT_EQ(saved.m_strListId, u"DEFAULT"_s);
    EXPECT_FALSE(QFile::exists(world.DataFolder("msg/subscribe.msg9")));
}

// F1 anywhere opens the user manual of the program folder (here a folder without it, so the box names
// the page); the tracking menu lists its pages in their order.
TEST_F(EditorWindow, HelpKeyOpensTheManualAndTheTrackingMenuKeepsItsOrder)
{
    world.StoreList({});
    editor::MainWindow& window = Start({}, StandInProgramFolder());
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(
        dialogs.shown.back().text,
        context().texts.Format(gui::Text::CannotOpenTarget, {context().texts[gui::Text::UserManualAddress]}));

    QMenu* tracking = window.menuBar()->actions().at(4)->menu();
    ASSERT_TRUE(tracking);
    QStringList items;
    for (const QAction* item : tracking->actions())
        items << item->text();
    const storage::LanguageTexts& texts = context().texts;
    EXPECT_EQ(items, (QStringList{texts[gui::Text::MenuTrackingHowTo], texts[gui::Text::MenuClickTracking],
                                  texts[gui::Text::MenuOpenTracking], texts[gui::Text::MenuAnalyticsHelp]}));
}

// A caption written with "&&" for its ampersand reads with one in the tooltip and the accessible name.
TEST_F(EditorWindow, BannerTooltipsReadAsTheCaptionShows)
{
    world.StoreList({});
    Start();
    auto& saveAndExit = Find<QToolButton>("banner2071");
    EXPECT_EQ(saveAndExit.toolTip(), context().texts[Text::BannerSaveAndExit]);
    EXPECT_EQ(saveAndExit.accessibleName(), context().texts[Text::BannerSaveAndExit]);

    const std::pair<const char*, const char*> captions[] = {
        {"Save && Exit", "Save & Exit"}, {"&Open", "Open"}, {"A&&B&C", "A&BC"}, {"end&", "end"}, {"", ""}};
    for (const auto& [caption, plain] : captions)
        EXPECT_EQ(widgets::CaptionWithoutMnemonics(QLatin1String(caption)), QLatin1String(plain)) << caption;
}

TEST_F(EditorWindow, ViewModeLeavesOnlyTheLinksTheListAndThePreviews)
{
    world.StoreList({});
    editor::MainWindow& window = Start({QStringLiteral("-VIEW"), WriteDraft()});
    EXPECT_EQ(window.menuBar()->actions().size(), 3);
    EXPECT_EQ(window.action(EditorCommand::Save), nullptr);
    for (const char* name :
         {"subjectEdit", "listBox", "descriptionEdit", "toNameEdit", "fieldsBox", "insertToButton",
          "clearTextButton", "loadTextButton", "addFileButton", "removeFileButton"})
        EXPECT_FALSE(Find<QWidget>(name).isEnabled()) << name;
    for (const char* name : {"textHelpButton", "attachmentsHelpButton", "attachmentsList"})
        EXPECT_TRUE(Find<QWidget>(name).isEnabled()) << name;
    EXPECT_FALSE(Find<QWidget>("banner2075").isVisible());
    EXPECT_TRUE(Find<QWidget>("banner2072").isVisible()); // help
    EXPECT_TRUE(Find<QWidget>("textEdit").property("readOnly").toBool());
}

} // namespace
} // namespace calvetta::testing
