// The member viewer clicked on a private display: its tabs and the editor's condition choose what the
// table shows, a member is added, changed and deleted through its dialog and the main program is told,
// a linked list is only shown, and a command line, table or condition that cannot be used is refused
// with a box and a failing exit status.
#include "members/member_dialog.h"
#include "members/member_programs.h"
#include "members/viewer_window.h"
#include "members_world.h"
#include "modal_answers.h"
#include "platform/clock.h"
#include "support/recording_file_dialogs.h"
#include "texts/members_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace calvetta::members {
namespace {

using namespace Qt::Literals::StringLiterals;
using storage::MemberStatus;
using testing::Language;
using testing::MembersWorld;
using testing::ModalAnswers;

class ViewerWindowTest : public ::testing::TestWithParam<Language>
{
protected:
    ViewerWindowTest()
    {
        world.AddMembers({{u"ann@example.org"_s, u"Ann"_s, u"Bern"_s},
                          {u"bea@example.org"_s, u"Bea"_s, u"Oslo"_s, MemberStatus::Removed},
                          {u"cy@example.org"_s, u"Cy"_s, u"Bern"_s, MemberStatus::Returned},
                          {u"dan@example.org"_s, u"Dan"_s, u"Rom"_s}});
        session = world.OpenSession();
        EXPECT_TRUE(session);
    }

    std::unique_ptr<ViewerWindow> Open(const storage::CListRecord& list, ViewerTab tab,
                                       const QString& condition = {}, db::Connection* outside = nullptr)
    {
        auto window = std::make_unique<ViewerWindow>(*session, list, tab, condition, outside);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static QStringList Shown(const ViewerWindow& window)
    {
        QStringList shown;
        for (int row = 0; row < window.model()->rowCount(); ++row)
            shown << window.model()->entry(row).address;
        return shown;
    }

    static void Click(QWidget& window, const char* name)
    {
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void SelectRow(ViewerWindow& window, int row)
    {
        auto* table = window.findChild<QTableView*>(u"memberTable"_s);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(window.model()->index(row, 0)).center());
    }

    // Fills the member dialog in front and presses OK.
    static std::function<void(QDialog&)> Fill(const QString& address, const QString& first,
                                              std::optional<MemberStatus> status = std::nullopt)
    {
        return [=](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"addressEdit"_s)->setText(address);
            dialog.findChild<QLineEdit*>(u"fieldEdit0"_s)->setText(first);
            if (status) {
                auto* combo = dialog.findChild<QComboBox*>(u"statusCombo"_s);
                combo->setCurrentIndex(combo->findData(static_cast<int>(*status)));
            }
            testing::Shoot(dialog, u"member-dialog-"_s + testing::LanguageCode(GetParam()));
            // The button itself, not a mouse event at its place: a dialog that the display has not yet
            // shown has no place for the click to land.
            dialog.findChild<QPushButton*>(u"okButton"_s)->click();
        };
    }

    MembersWorld world{testing::Backend::Embedded, GetParam()};
    std::unique_ptr<MemberSession> session;
};

INSTANTIATE_TEST_SUITE_P(Languages, ViewerWindowTest, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return testing::LanguageCode(info.param).toStdString(); });

TEST_P(ViewerWindowTest, TabsAndTheConditionChooseTheMembersShown)
{
    auto window = Open(world.regular, ViewerTab::Subscribed);
    auto* tabs = window->findChild<QTabBar*>(u"tabBar"_s);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(Shown(*window), (QStringList{u"ann@example.org"_s, u"dan@example.org"_s}));
    EXPECT_EQ(window->findChild<QLabel*>(u"memberCount"_s)->text(),
              session->texts.Format(Text::MemberCount, {u"2"_s}));
    testing::Shoot(*window, u"viewer-"_s + testing::LanguageCode(GetParam()));

    const std::pair<int, QStringList> clicks[] = {
        {2, {u"bea@example.org"_s}},
        {3, {u"cy@example.org"_s}},
        {0, {u"ann@example.org"_s, u"bea@example.org"_s, u"cy@example.org"_s, u"dan@example.org"_s}},
    };
    for (const auto& [tab, members] : clicks) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        EXPECT_EQ(window->tab(), static_cast<ViewerTab>(tab));
        EXPECT_EQ(Shown(*window), members);
    }

    auto conditioned = Open(world.regular, ViewerTab::All, u"[City]='Bern'"_s);
    EXPECT_EQ(Shown(*conditioned), (QStringList{u"ann@example.org"_s, u"cy@example.org"_s}));
    EXPECT_TRUE(conditioned->findChild<QLabel*>(u"conditionNote"_s)->text().contains(u"[City]='Bern'"_s));
    testing::Shoot(*conditioned, u"viewer-condition-"_s + testing::LanguageCode(GetParam()));
}

TEST_P(ViewerWindowTest, AMemberIsAddedChangedAndDeletedAndTheMainProgramIsTold)
{
    auto window = Open(world.regular, ViewerTab::All);
    ModalAnswers answers;
    // A wrong address is said and the dialog comes back with what was typed.
    answers.Then(Fill(u"eve at example"_s, u"Eve"_s));
    answers.Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(u"fieldEdit0"_s)->text(), u"Eve"_s);
        Fill(u"Eve@Example.org"_s, u"Eve"_s)(dialog);
    });
    {
        const Clock::Override clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
        Click(*window, "addButton");
    }
    EXPECT_TRUE(answers.done());
    // The date in the loaded language's way, on one line of a column that fits it.
    const QString date = window->model()
                             ->data(window->model()->index(4, MemberModel::ChangedColumn), Qt::DisplayRole)
                             .toString();
    EXPECT_EQ(date, GetParam() == Language::German ? u"02.03.26 09:05"_s : u"3/2/26 9:05 AM"_s);
    auto* table = window->findChild<QTableView*>(u"memberTable"_s);
    EXPECT_GT(table->columnWidth(MemberModel::ChangedColumn), table->fontMetrics().horizontalAdvance(date));
    testing::Shoot(*window, u"viewer-dates-"_s + testing::LanguageCode(GetParam()));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text, session->texts.Format(Text::BadAddress, {u"eve at example"_s}));
    EXPECT_EQ(world.TakeRequest(), u"UA"_s);
    EXPECT_EQ(Shown(*window).size(), 5);

    SelectRow(*window, 1); // bea, removed: brought back by hand
    answers.Then(Fill(u"bea@example.org"_s, u"Beatrice"_s, MemberStatus::Active));
    Click(*window, "changeButton");
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(world.TakeRequest(), u"UA"_s);

    SelectRow(*window, 2); // cy
    world.dialogs.answers = {widgets::Answer::Yes};
    Click(*window, "deleteButton");
    EXPECT_EQ(world.TakeRequest(), u"UA"_s);

    EXPECT_EQ(world.Members(),
              (QStringList{u"ann@example.org 0 Ann Bern"_s, u"bea@example.org 0 Beatrice Oslo"_s,
                           u"dan@example.org 0 Dan Rom"_s, u"eve@example.org 0 Eve "_s}));
    EXPECT_EQ(Shown(*window), (QStringList{u"ann@example.org"_s, u"bea@example.org"_s, u"dan@example.org"_s,
                                           u"eve@example.org"_s}));

    // Members that another program took away meanwhile: nothing was stored, so the main program is not
    // told, whether it was a delete or a change.
    const QString& memberTable = world.regular.memberTable;
    SelectRow(*window, 2); // dan
    ASSERT_EQ(DeleteMember(world.database(), memberTable, u"dan@example.org"_s).result, ChangeResult::Done);
    world.dialogs.answers = {widgets::Answer::Yes};
    Click(*window, "deleteButton");
    EXPECT_EQ(world.TakeRequest(), QString());
    SelectRow(*window, 2); // eve, once the table is read again
    ASSERT_EQ(DeleteMember(world.database(), memberTable, u"eve@example.org"_s).result, ChangeResult::Done);
    answers.Then(Fill(u"eve@example.org"_s, u"Eva"_s));
    Click(*window, "changeButton");
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(world.dialogs.shown.back().text,
              session->texts.Format(Text::MemberGone, {u"eve@example.org"_s}));
    EXPECT_EQ(world.TakeRequest(), QString());
}

TEST_P(ViewerWindowTest, ALinkedListIsOnlyShown)
{
    world.AddLinkedList({{u"zed@example.org"_s, u"Zed"_s}, {u"kim@example.org"_s, u"Kim"_s}},
                        {{u"kim@example.org"_s, {}, {}, MemberStatus::Removed}});
    session = world.OpenSession();
    const storage::CListRecord* list = session->FindByMemberTable(testing::kLinkedTable);
    ASSERT_TRUE(list);
    auto outside = OpenOutside(*session, *list);
    ASSERT_TRUE(outside);
    auto window = Open(*list, ViewerTab::All, {}, outside.get());
    EXPECT_EQ(Shown(*window), (QStringList{u"kim@example.org"_s, u"zed@example.org"_s}));
    EXPECT_EQ(window->model()->data(window->model()->index(0, MemberModel::StatusColumn), Qt::DisplayRole),
              session->texts[Text::StatusRemoved]);
    for (const char* name : {"addButton", "changeButton", "deleteButton"})
        EXPECT_FALSE(window->findChild<QPushButton*>(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(window->findChild<QLabel*>(u"readOnlyNote"_s)->isVisible());
    testing::Shoot(*window, u"viewer-linked-"_s + testing::LanguageCode(GetParam()));
    EXPECT_EQ(world.TakeRequest(), QString());
}

TEST_P(ViewerWindowTest, WhatCannotBeOpenedIsRefusedWithABox)
{
    const QString folder = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/");
    const storage::LanguageTexts& texts = session->texts;
    const std::pair<QStringList, QString> viewer[] = {
        {{}, texts[Text::ViewerUsage]},
        {{u"-TAB7"_s, u"TAVO_L1"_s}, texts[Text::ViewerUsage]},
        {{u"-TAB0"_s, u"TAVO_L9"_s}, texts.Format(Text::UnknownMemberTable, {u"TAVO_L9"_s})},
    };
    for (const auto& [arguments, text] : viewer) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        world.dialogs.shown.clear();
        EXPECT_EQ(RunViewerProgram(arguments, world.dialogs, folder), kStartRefused);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].text, text);
    }
    // The editor's condition comes after "***"; a second statement in it never reaches the database.
    world.dialogs.shown.clear();
    EXPECT_EQ(
        RunViewerProgram({u"-tab0"_s, u"TAVO_L1***[City]='Bern';"_s, u"DROP"_s, u"TABLE"_s, u"TAVO_L1"_s},
                         world.dialogs, folder),
        kStartRefused);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_TRUE(world.dialogs.shown[0].text.startsWith(texts.Format(Text::ConditionRefused, {}).trimmed()));
    EXPECT_EQ(world.Members().size(), 4);

    world.AddLinkedList({{u"zed@example.org"_s, u"Zed"_s}});
    testing::RecordingFileDialogs files;
    const std::pair<QStringList, QString> transfer[] = {
        {{u"-IMPORT"_s}, texts[Text::TransferUsage]},
        {{u"-MERGE"_s, u"L1"_s}, texts[Text::TransferUsage]},
        {{u"-EXPORT"_s, u"L9"_s}, texts.Format(Text::UnknownList, {u"L9"_s})},
        {{u"-import"_s, u"L2"_s}, texts[Text::FaultLinkedList]},
    };
    for (const auto& [arguments, text] : transfer) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        world.dialogs.shown.clear();
        EXPECT_EQ(RunTransferProgram(arguments, world.dialogs, files, folder), kStartRefused);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].text, text);
    }

    // A lists table that the database cannot read gives the box, not the end of the program.
    world.database().Execute(u"DROP TABLE "_s + storage::ListRow::Table().name);
    world.dialogs.shown.clear();
    EXPECT_EQ(RunViewerProgram({u"-TAB0"_s, u"TAVO_L1"_s}, world.dialogs, folder), kStartRefused);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text, texts[Text::ListsNotRead]);

    // An installation that the main program has not set up, or whose database has gone.
    Profile local(world.LocalSettings());
    const QString missing = world.File(u"gone.accdb"_s);
    const std::tuple<const char*, QString, QString> installations[] = {
        {"DBLINK", db::EmbeddedConnectString(missing), texts.Format(Text::DatabaseNotOpened, {})},
        {"DATADIR", QString(), texts[Text::NotSetUp]},
    };
    for (const auto& [key, value, text] : installations) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(local.Write(u"TAVO"_s, QLatin1String(key), value));
        world.dialogs.shown.clear();
        EXPECT_EQ(RunViewerProgram({u"-TAB0"_s, u"TAVO_L1"_s}, world.dialogs, folder), kStartRefused);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_TRUE(world.dialogs.shown[0].text.startsWith(text))
            << world.dialogs.shown[0].text.toStdString();
    }
}

TEST(MemberArguments, TheCallersCommandLinesAreRead)
{
    // As the lists tab, the wizard and the editor's subset builder start the viewer.
    const auto viewer = ParseViewerArguments({u"-TAB3"_s, u"TAVO_L1***[City] = 'Bern' AND [First] <> 'x'"_s});
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->tab, ViewerTab::Returned);
    EXPECT_EQ(viewer->table, u"TAVO_L1"_s);
    EXPECT_EQ(viewer->condition, u"[City] = 'Bern' AND [First] <> 'x'"_s);
    EXPECT_EQ(ParseViewerArguments({u"-TAB0"_s, u"TAVO_L1***"_s})->condition, QString());
    const auto transfer = ParseTransferArguments({u"-EXPORT"_s, u"1A2B3C"_s});
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->direction, TransferDirection::Export);
    EXPECT_EQ(transfer->listId, u"1A2B3C"_s);
}

} // namespace
} // namespace calvetta::members
