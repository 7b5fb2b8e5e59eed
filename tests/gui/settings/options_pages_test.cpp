// The program options pages that lead elsewhere: the lists, the default responses in the editor, the
// core setup and the blacklist file.
#include "gui/settings/options_fixture.h"
#include "gui/tabs/lists_tab.h"
#include "platform/text_file.h"
#include "storage/string_array_file.h"
#include "texts/tavo_texts.h"
#include "widgets/icon_list_box.h"

#include <sys/stat.h>

#include <QDesktopServices>
#include <QUrl>
#include <QWizard>

namespace calvetta::testing {

namespace {

// Takes the desktop's "open" of files, so a test sees what would have been opened.
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    DesktopRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QStringList opened;

public Q_SLOTS:
    void Open(const QUrl& url) { opened << url.toLocalFile(); }
};

} // namespace

TEST(OptionsPages, TheListsPageShowsEveryListInTheWordsOfItsKind)
{
    OptionsWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    world.AddList({QStringLiteral("L2"), QStringLiteral("Shop"), false, 1});
    gui::ListsTab tab(*world.state, nullptr);
    tab.Refresh();
    world.RunOptions([&](gui::PropertySheet& sheet) {
        auto& lists = ChildOf<widgets::IconListBox>(sheet, "listsBox");
        ASSERT_EQ(lists.count(), 2);
        QStringList shown;
        for (int row = 0; row < lists.count(); ++row)
            shown << lists.item(row)->text();
        EXPECT_TRUE(shown.contains(
            world.state->texts.Format(gui::Text::OptionsRegularActiveEntry,
                                      {QStringLiteral("Birds"), QStringLiteral("l1@example.org")})))
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.contains(
            world.state->texts.Format(gui::Text::OptionsLinkedInactiveEntry,
                                      {QStringLiteral("Shop"), QStringLiteral("l2@example.org")})));
        // The item chosen opens that list's sheet, whatever the order of the items.
        lists.setCurrentRow(static_cast<int>(shown.indexOf(
            world.state->texts.Format(gui::Text::OptionsRegularActiveEntry,
                                      {QStringLiteral("Birds"), QStringLiteral("l1@example.org")}))));
        QString opened;
        WhenShown<gui::PropertySheet>([&](gui::PropertySheet& listSheet) {
            opened = listSheet.windowTitle();
            PressCancel(listSheet);
        });
        Click(sheet, "changeListSettingsButton");
        EXPECT_EQ(opened, world.state->texts.Format(gui::Text::ListSheetCaption, {QStringLiteral("Birds")}));
        EXPECT_EQ(lists.count(), 2) << "filled again";
        PressCancel(sheet);
    });
}

TEST(OptionsPages, EachDefaultResponseOpensInTheEditor)
{
    OptionsWorld world;
    world.RecordPrograms({QStringLiteral("tavoeditor")});
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsResponsesPage"));
        Click(sheet, "editConfirmationButton");
        EXPECT_TRUE(sheet.isVisible()) << "the sheet stays";
        PressCancel(sheet);
    });
    EXPECT_EQ(
        world.ArgumentsOf(QStringLiteral("tavoeditor")),
        (QStringList{QStringLiteral("-MSG"), world.Data(QStringLiteral("default/subscribedopt.msg9"))}));
}

TEST(OptionsPages, TheCoreSetupButtonEndsTheSheetWithoutStoringItsPages)
{
    OptionsWorld world;
    bool setupShown = false;
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsTimerPage"));
        TypeInto(sheet, "intervalEdit", QStringLiteral("30"));
        ASSERT_TRUE(ShowPage(sheet, "optionsCorePage"));
        EXPECT_EQ(ChildOf<QLineEdit>(sheet, "dataFolderText").text(), world.Data());
        WhenShown<QWizard>([&](QWizard& wizard) {
            setupShown = true;
            wizard.reject();
        });
        Click(sheet, "coreSetupButton");
    });
    EXPECT_TRUE(setupShown);
    EXPECT_EQ(world.Shared(QStringLiteral("TIMER"), QStringLiteral("INTERVAL")), QStringLiteral("60"));
    EXPECT_EQ(world.state->settings.interval, 60);
    EXPECT_FALSE(world.LastLog().contains(world.state->texts[gui::Text::OptionsSaved]));
}

TEST(OptionsPages, AMissingBlacklistIsCreatedWithItsHeaderAndAnExistingOneOpenedUnchanged)
{
    OptionsWorld world;
    DesktopRecorder desktop;
    const QString blacklist = world.Data(QStringLiteral("blacklist9.txt"));
    const auto edit = [&] {
        world.RunOptions([&](gui::PropertySheet& sheet) {
            ASSERT_TRUE(ShowPage(sheet, "optionsBlacklistPage"));
            EXPECT_EQ(ChildOf<QLineEdit>(sheet, "blacklistFileText").text(), blacklist);
            Click(sheet, "editBlacklistButton");
            PressCancel(sheet);
        });
    };

    edit();
    const QByteArray bytes = ReadBytes(blacklist);
    EXPECT_TRUE(bytes.startsWith("\xff\xfe")) << "UTF-16LE with its mark";
    struct stat made
    {};
    ASSERT_EQ(::stat(QFile::encodeName(blacklist).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u) << "read and written by its owner only";
    const QStringList lines = ReadTextLines(blacklist).value_or(QStringList{});
    ASSERT_EQ(lines.size(), 7) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("// TAVO BLACKLIST9.TXT FILE"));
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("//")))
            << "read by the service as a comment: " << line.toStdString();
    storage::CStringArrayFile loaded;
    ASSERT_TRUE(loaded.Load(blacklist, storage::CStringArrayFile::AfterLoad::Keep));
    EXPECT_TRUE(loaded.entries().isEmpty());
    EXPECT_EQ(desktop.opened, QStringList{blacklist});

    WriteBytes(blacklist, EncodeTextLines({QStringLiteral("spam@example.com")}));
    edit();
    EXPECT_EQ(ReadTextLines(blacklist).value_or(QStringList{}),
              QStringList{QStringLiteral("spam@example.com")});
    EXPECT_EQ(desktop.opened.size(), 2);
}

TEST(OptionsPages, EveryPageHelpsWithTheManualPageOfTheOptions)
{
    OptionsWorld world;
    DesktopRecorder desktop;
    int pages = 0;
    world.RunOptions([&](gui::PropertySheet& sheet) {
        pages = sheet.tabs()->count();
        for (int page = 0; page < pages; ++page) {
            sheet.tabs()->setCurrentIndex(page);
            QTest::mouseClick(&ChildOf<QPushButton>(*sheet.tabs()->currentWidget(), "helpButton"),
                              Qt::LeftButton);
        }
        PressCancel(sheet);
    });
    EXPECT_EQ(pages, 9);
    EXPECT_EQ(desktop.opened, QStringList(pages, world.state->settings.programFolder +
                                                     QStringLiteral("manual/program_options.html")));
    EXPECT_TRUE(world.dialogs.shown.empty()) << "every page is there";
}

} // namespace calvetta::testing

#include "options_pages_test.moc"
