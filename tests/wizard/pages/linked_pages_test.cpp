// What the linked pages do when a source or the database refuses: a spreadsheet without a driver, a
// PostgreSQL port that nobody listens on (the page stays responsive while it tries), and a Finish whose
// database link does not open, after which the sheet stays open with its entries and finishes later.
#include "platform/database/connect_string.h"
#include "platform/database/odbc_catalog.h"
#include "wizard/outside_source.h"
#include "wizard/pages/linked_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace calvetta::testing {
namespace {

class LinkedPagesTest : public ::testing::TestWithParam<Language>
{
protected:
    WizardWorld world{GetParam()};
};

QString UnreachableSource()
{
    return QStringLiteral(
               "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=club;UID=ann;PWD=hush")
        .arg(DeadPort());
}

TEST_P(LinkedPagesTest, SpreadsheetWithoutADriverIsRefusedWithTheDriverMessage)
{
    ASSERT_TRUE(wizard::FindOdbcDriver(wizard::SourceKind::ExcelFile, db::InstalledOdbcDrivers()).isEmpty())
        << "a spreadsheet driver is installed: this machine links spreadsheets";
    LinkedSheet linked(world, 25);
    linked.sourcePage().chooseFile = [](QWidget*, const QString&, const QString&) {
        return QStringLiteral("/srv/Club/Members.xlsx");
    };
    linked.ClickKind(1);
    EXPECT_EQ(linked.LastShown().text, wizard::kNoDriverMessage);
    EXPECT_EQ(linked.data().draft.sourceKind, wizard::SourceKind::ExcelFile);
    EXPECT_EQ(linked.data().draft.sourcePath, QStringLiteral("/srv/Club/Members.xlsx"));
    EXPECT_TRUE(Find<QLineEdit>(linked.sheet(), "connectStringEdit").text().isEmpty());
    EXPECT_FALSE(linked.sheet().button(QWizard::NextButton)->isEnabled());
}

TEST_P(LinkedPagesTest, UnreachableSourceIsRefusedWhileTheWindowStaysResponsive)
{
    LinkedSheet linked(world, 25);
    QWizard& sheet = linked.sheet();

    // Chosen in the picker, it fails the picker's test open and changes nothing.
    AnswerNextDialog([](QDialog& dialog) {
        auto& edit = Find<QLineEdit>(dialog, "dataSourceConnectEdit");
        edit.insert(UnreachableSource());
        Find<QPushButton>(dialog, "dataSourceOkButton").click();
    });
    linked.ClickKind(2);
    ASSERT_TRUE(linked.WaitFor(wizard::DataSourcePage));
    EXPECT_EQ(linked.LastShown().text, world.run.T(wizard::Text::DataSourceNotOpened));
    EXPECT_TRUE(Find<QLineEdit>(sheet, "connectStringEdit").text().isEmpty());

    // Typed in the expert mode, Next tries it on the worker: the click returns at once, with the
    // page busy and Cancel on, and the refusal comes afterwards.
    Button(sheet, "expertModeCheck").click();
    Type(sheet, "connectStringEdit", UnreachableSource());
    const std::size_t shownBefore = world.dialogs.shown.size();
    Next(sheet);
    EXPECT_TRUE(linked.current().Busy());
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_EQ(Find<QLabel>(sheet, "sourceStatusLabel").text(), world.run.T(wizard::Text::TestingSource));
    ASSERT_TRUE(linked.WaitFor(wizard::DataSourcePage));
    ASSERT_EQ(world.dialogs.shown.size(), shownBefore + 1);
    EXPECT_EQ(linked.LastShown().text, world.run.T(wizard::Text::SourceNotOpened));
    EXPECT_EQ(linked.LastShown().caption, world.run.T(wizard::Text::SourceNotOpenedCaption));
    const QString detail = Find<QLabel>(sheet, "sourceStatusLabel").text();
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_FALSE(detail.contains(QLatin1String("hush"))) << detail.toStdString();
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled()) << "the user may mend it and try again";
    world.Shoot(sheet, QStringLiteral("source-refused"));
}

TEST_P(LinkedPagesTest, FinishThatCannotOpenTheDatabaseKeepsTheSheetOpenUntilItCan)
{
    const QString working = [&] {
        storage::ProgramSettings settings(world.LocalSettings());
        settings.LoadConfig();
        return settings.databaseLink;
    }();
    world.SetDatabaseLink(UnreachableSource());
    LinkedSheet linked(world, 25, wizard::LinkedSummaryPage);
    wizard::ListDraft& draft = linked.data().draft;
    draft.sourceKind = wizard::SourceKind::OdbcSource;
    draft.sourcePath = draft.connectString = QStringLiteral("DSN=Club Source");
    draft.table = QStringLiteral("Club Members");
    draft.emailColumn = QStringLiteral("E Mail");
    QWizard& sheet = linked.sheet();
    linked.current().Activate(); // shows the draft filled in after the sheet was built

    Finish(sheet);
    ASSERT_TRUE(linked.WaitFor(wizard::LinkedSummaryPage));
    EXPECT_TRUE(
        linked.LastShown().text.startsWith(QLatin1String("Error: Could not open database connection: ")))
        << linked.LastShown().text.toStdString();
    EXPECT_FALSE(linked.LastShown().text.contains(QLatin1String("hush")));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Find<QLineEdit>(sheet, "summaryTableEdit").text(), QStringLiteral("Club Members"));
    EXPECT_TRUE(world.CommandFileRequest().isEmpty());

    world.SetDatabaseLink(working);
    Finish(sheet);
    ASSERT_TRUE(WaitUntil([&] { return !sheet.isVisible(); })) << linked.LastShown().text.toStdString();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(linked.data().createdListId.isEmpty());
    EXPECT_EQ(world.CommandFileRequest(), QStringLiteral("UA"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LinkedPagesTest, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return LanguageCode(info.param).toStdString(); });

} // namespace
} // namespace calvetta::testing
