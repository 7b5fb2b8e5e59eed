// ferrant's window clicked on a private display: the file is chosen through the chooser, the import
// fills the progress bar, says what it did and lists every line it passed over, and tells the main
// program; a file that cannot be imported leaves the list as it was; an export writes the subscribed
// members of a regular or a linked list.
#include "members/transfer_window.h"
#include "members_world.h"
#include "modal_answers.h"
#include "support/recording_file_dialogs.h"
#include "texts/members_texts.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace calvetta::members {
namespace {

using namespace Qt::Literals::StringLiterals;
using storage::MemberStatus;
using testing::Language;
using testing::MembersWorld;

class TransferWindowTest : public ::testing::TestWithParam<Language>
{
protected:
    TransferWindowTest()
    {
        world.AddMembers({{u"ann@example.org"_s, u"Ann"_s, u"Bern"_s},
                          {u"bea@example.org"_s, u"Bea"_s, u"Oslo"_s, MemberStatus::Removed}});
        session = world.OpenSession();
        EXPECT_TRUE(session);
    }

    std::unique_ptr<TransferWindow> Open(const storage::CListRecord& list, TransferDirection direction,
                                         db::Connection* outside = nullptr)
    {
        auto window = std::make_unique<TransferWindow>(*session, list, direction, files, outside);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static void Click(QWidget& window, const char* name)
    {
        QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    static QString Result(QWidget& window) { return window.findChild<QLabel*>(u"resultLabel"_s)->text(); }

    QString Language() const { return testing::LanguageCode(GetParam()); }

    MembersWorld world{testing::Backend::Embedded, GetParam()};
    testing::RecordingFileDialogs files;
    std::unique_ptr<MemberSession> session;
};

INSTANTIATE_TEST_SUITE_P(Languages, TransferWindowTest,
                         ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return testing::LanguageCode(info.param).toStdString(); });

TEST_P(TransferWindowTest, AnImportSaysWhatItDidAndWhichLinesItPassedOver)
{
    const QString file = world.File(u"new.csv"_s);
    testing::WriteBytes(file,
                        "EMAIL,City,First\nnew@example.org,Genf,Nia\nbroken,x,y\nBEA@example.org,Wien,Bea\n"
                        "new@example.org,Genf,Nia\nold@example.org,Rom\n");
    auto window = Open(world.regular, TransferDirection::Import);
    files.files = {file};
    Click(*window, "browseButton");
    EXPECT_EQ(window->findChild<QLineEdit*>(u"fileEdit"_s)->text(), file);
    Click(*window, "startButton");

    const storage::LanguageTexts& texts = session->texts;
    EXPECT_EQ(window->findChild<QProgressBar*>(u"progressBar"_s)->value(), 100);
    EXPECT_EQ(Result(*window), texts.Format(Text::ImportDone, {u"1"_s, u"1"_s, u"3"_s}));
    auto* passedOver = window->findChild<QListWidget*>(u"passedOverList"_s);
    ASSERT_EQ(passedOver->count(), 3);
    EXPECT_EQ(passedOver->item(0)->text(), texts.Format(Text::SkipBadAddress, {u"3"_s, u"broken"_s}));
    EXPECT_EQ(passedOver->item(1)->text(), texts.Format(Text::SkipDuplicate, {u"5"_s, u"new@example.org"_s}));
    EXPECT_EQ(passedOver->item(2)->text(), texts.Format(Text::SkipColumnCount, {u"6"_s, u"2"_s, u"3"_s}));
    testing::Shoot(*window, u"import-"_s + Language());
    EXPECT_EQ(world.TakeRequest(), u"UA"_s);
    // Bea left the list: the import gives her the new city, not her membership back.
    EXPECT_EQ(world.Members(), (QStringList{u"ann@example.org 0 Ann Bern"_s, u"bea@example.org 1 Bea Wien"_s,
                                            u"new@example.org 0 Nia Genf"_s}));
}

TEST_P(TransferWindowTest, AFileThatCannotBeImportedLeavesTheListAsItWas)
{
    const QString file = world.File(u"names.csv"_s);
    testing::WriteBytes(file, "Name,City\nNia,Genf\n");
    auto window = Open(world.regular, TransferDirection::Import);
    window->findChild<QLineEdit*>(u"fileEdit"_s)->setText(file);
    Click(*window, "startButton");
    const storage::LanguageTexts& texts = session->texts;
    EXPECT_EQ(Result(*window), texts.Format(Text::ImportFailed, {texts[Text::FaultNoEmailHeading]}));
    EXPECT_EQ(window->findChild<QProgressBar*>(u"progressBar"_s)->value(), 0);
    EXPECT_EQ(window->findChild<QListWidget*>(u"passedOverList"_s)->count(), 0);
    EXPECT_EQ(world.TakeRequest(), QString());
    EXPECT_EQ(world.Members().size(), 2);
}

TEST_P(TransferWindowTest, AnExportWritesTheSubscribedMembersOfARegularOrALinkedList)
{
    const QString file = world.File(u"out.csv"_s);
    auto window = Open(world.regular, TransferDirection::Export);
    Click(*window, "startButton"); // the chooser is cancelled
    EXPECT_EQ(Result(*window), session->texts[Text::NoFileChosen]);
    EXPECT_FALSE(QFileInfo::exists(file));
    files.asked.clear();
    files.files = {file}; // Export asks for the file itself when none was chosen
    Click(*window, "startButton");
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].start, u"Jazz.csv"_s);
    EXPECT_EQ(Result(*window), session->texts.Format(Text::ExportDone, {u"1"_s, u"out.csv"_s}));
    EXPECT_EQ(testing::ReadBytes(file), QByteArray("\xEF\xBB\xBF"
                                                   "EMAIL,First,City\r\nann@example.org,Ann,Bern\r\n"));
    testing::Shoot(*window, u"export-"_s + Language());

    world.AddLinkedList({{u"zed@example.org"_s, u"Zed, Jr."_s}, {u"kim@example.org"_s, u"Kim"_s}},
                        {{u"kim@example.org"_s, {}, {}, MemberStatus::Returned}});
    auto outside = OpenOutside(*session, world.linked);
    ASSERT_TRUE(outside);
    auto linked = Open(world.linked, TransferDirection::Export, outside.get());
    files.files = {file};
    Click(*linked, "startButton");
    EXPECT_EQ(testing::ReadBytes(file), QByteArray("\xEF\xBB\xBF"
                                                   "EMAIL,Name\r\nzed@example.org,\"Zed, Jr.\"\r\n"));
}

} // namespace
} // namespace calvetta::members
