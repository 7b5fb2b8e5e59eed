// The end of the regular path: the custom-fields page as a user fills it, and the summary whose Finish
// creates the list, offers what comes next, and keeps the sheet open with its entries when the
// database refuses.
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "storage/recordsets.h"
#include "support/qt_print.h"
#include "wizard/pages/custom_fields_page.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/page_answers.h"
#include "wizard/pages/regular_summary_page.h"
#include "wizard/pages/whats_next_dialog.h"
#include "wizard/pages/wizard_world.h"
#include "wizard/whats_next.h"

#include <gtest/gtest.h>

#include <QListWidget>

namespace calvetta::testing {
namespace {

using wizard::NewListSheet;
using wizard::Text;

QStringList Fields(QWizard& sheet)
{
    QStringList shown;
    auto& list = Find<QListWidget>(sheet, "fieldList");
    for (int row = 0; row < list.count(); ++row)
        shown << list.item(row)->text();
    return shown;
}

void AddField(QWizard& sheet, const QString& typed)
{
    Type(sheet, "fieldEdit", typed);
    Button(sheet, "addFieldButton").click();
}

void Select(QWizard& sheet, int row)
{
    Find<QListWidget>(sheet, "fieldList").setCurrentRow(row);
}

// What the earlier pages leave for a list that sends through a pickup folder.
void FillEarlierPages(wizard::NewListData& data)
{
    data.draft.name = QStringLiteral("Jazz News");
    data.draft.description = QStringLiteral("Concerts of the month");
    data.draft.address = QStringLiteral(" News@Jazz.Example.ORG ");
    data.draft.friendlyName = QStringLiteral("The Jazz Club");
    data.draft.forwardAddress = QStringLiteral("office@jazz.example.org");
    data.servers.incoming = {QStringLiteral("imap.jazz.example.org"), QStringLiteral("news"),
                             QStringLiteral("in-secret"), wizard::MailboxType::ImapTls, 993};
    data.servers.outgoing.server = QStringLiteral("/var/spool/jazz");
    data.servers.outgoing.mode = storage::SmtpMode::PickupFolder;
    data.draft.customFields = {QStringLiteral("Name"), QStringLiteral("Town")};
}

std::vector<storage::ListRow> ListRows(WizardWorld& world)
{
    const auto database = world.OpenDatabase();
    storage::ALISTDB lists(*database);
    std::vector<storage::ListRow> rows;
    if (lists.OpenTable())
        for (; !lists.IsEOF(); lists.MoveNext())
            rows.push_back(lists);
    return rows;
}

class RegularListPagesTest : public ::testing::TestWithParam<Language>
{
protected:
    RegularListPagesTest() : world(GetParam()) {}

    // The sheet at `page`, shown, with the earlier pages' values.
    std::unique_ptr<NewListSheet> SheetAt(wizard::NewListPage page)
    {
        auto sheet = std::make_unique<NewListSheet>(world.run);
        FillEarlierPages(sheet->data());
        sheet->setStartId(page);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }

    wizard::Wizard5& Summary(NewListSheet& sheet)
    {
        return *static_cast<wizard::Wizard5*>(sheet.page(wizard::RegularSummaryPage));
    }

    WizardWorld world;
};

INSTANTIATE_TEST_SUITE_P(Languages, RegularListPagesTest,
                         ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return LanguageCode(info.param).toStdString(); });

TEST_P(RegularListPagesTest, FieldsAreCleanedKeptInOrderAndEmailStaysFirst)
{
    const auto sheet = SheetAt(wizard::CustomFieldsPage);
    EXPECT_EQ(Fields(*sheet), (QStringList{QStringLiteral("EMAIL"), QStringLiteral("Name")}));

    // Enter in the entry adds, and the sheet stays on the page.
    Type(*sheet, "fieldEdit", QStringLiteral("[My Field]"));
    QTest::keyClick(&Find<QLineEdit>(*sheet, "fieldEdit"), Qt::Key_Return);
    EXPECT_EQ(sheet->currentId(), wizard::CustomFieldsPage);
    AddField(*sheet, QStringLiteral("MYEMAIL"));
    AddField(*sheet, QStringLiteral("EMAIL"));
    AddField(*sheet, QStringLiteral("   "));
    EXPECT_EQ(Fields(*sheet), (QStringList{QStringLiteral("EMAIL"), QStringLiteral("Name"),
                                           QStringLiteral("My_Field"), QStringLiteral("MY")}));
    EXPECT_TRUE(Find<QLineEdit>(*sheet, "fieldEdit").text().isEmpty());
    world.Shoot(*sheet, QStringLiteral("custom-fields"));

    // "EMAIL" can be neither removed nor moved, and nothing moves above it.
    Select(*sheet, 0);
    Button(*sheet, "removeFieldButton").click();
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text, world.run.T(Text::EmailFieldStays));
    EXPECT_EQ(world.dialogs.shown[0].caption, world.run.T(Text::EmailFieldCaption));
    Select(*sheet, 0);
    Button(*sheet, "moveFieldDownButton").click();
    Select(*sheet, 1);
    Button(*sheet, "moveFieldUpButton").click();
    EXPECT_EQ(Fields(*sheet).mid(0, 2), (QStringList{QStringLiteral("EMAIL"), QStringLiteral("Name")}));
    // A moved field stays selected, so that it can be moved on.
    Select(*sheet, 3);
    Button(*sheet, "moveFieldUpButton").click();
    Button(*sheet, "moveFieldUpButton").click();
    EXPECT_EQ(Fields(*sheet), (QStringList{QStringLiteral("EMAIL"), QStringLiteral("MY"),
                                           QStringLiteral("Name"), QStringLiteral("My_Field")}));
    Button(*sheet, "removeFieldButton").click();
    EXPECT_EQ(Fields(*sheet).size(), 3);

    // Fifteen fields fit; the sixteenth is refused with its box.
    for (int number = 3; number <= 15; ++number)
        AddField(*sheet, QStringLiteral("F%1").arg(number));
    world.dialogs.shown.clear();
    AddField(*sheet, QStringLiteral("F16"));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text, world.run.T(Text::CustomFieldsFull));
    EXPECT_EQ(Fields(*sheet).size(), 16);

    Next(*sheet);
    EXPECT_EQ(sheet->currentId(), wizard::RegularSummaryPage);
    EXPECT_EQ(sheet->data().draft.customFields, Fields(*sheet).mid(1));
    EXPECT_EQ(sheet->data().draft.customFields.size(), 15);
    EXPECT_EQ(sheet->data().draft.customFields.first(), QStringLiteral("Name"));
}

TEST_P(RegularListPagesTest, FinishCreatesTheListAndOffersToAddItsMembers)
{
    const auto sheet = SheetAt(wizard::RegularSummaryPage);
    EXPECT_EQ(Find<QLineEdit>(*sheet, "addressValue").text(), QStringLiteral("news@jazz.example.org"));
    EXPECT_EQ(Find<QLineEdit>(*sheet, "incomingServerValue").text(), QStringLiteral("imap.jazz.example.org"));
    // The pickup folder mode has a name of its own.
    EXPECT_EQ(Find<QLineEdit>(*sheet, "authenticationValue").text(),
              world.run.T(storage::Text::SmtpModePickupFolder));
    EXPECT_FALSE(world.run.T(storage::Text::SmtpModePickupFolder).isEmpty());
    // The texts that send the user to Finish call it what the button reads, in either language.
    const QString finish = sheet->buttonText(QWizard::FinishButton).remove(QLatin1Char('&'));
    for (const Text hint : {Text::ListNamePageIntro, Text::SummaryFinishHint, Text::LinkedSummaryFinishHint})
        EXPECT_TRUE(world.run.T(hint).contains(finish)) << world.run.T(hint).toStdString();
    world.Shoot(*sheet, QStringLiteral("regular-summary"));

    std::vector<wizard::ProgramStart> started;
    Summary(*sheet).startProgram = [&](const wizard::ProgramStart& start) {
        started.push_back(start);
        return false; // the member viewer is not there: nothing is said
    };
    ModalAnswer<wizard::WhatsNext> answer("addMembersButton", [&](wizard::WhatsNext& offer) {
        EXPECT_FALSE(sheet->isVisible()) << "the sheet hides behind the offer";
        ShootDialog(offer, GetParam(), QStringLiteral("whats-next"));
    });
    Finish(*sheet);
    ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible() && answer.shown == 1; }));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(world.dialogs.shown.empty());

    const std::vector<storage::ListRow> rows = ListRows(world);
    ASSERT_EQ(rows.size(), 1u);
    const storage::ListRow& row = rows.front();
    EXPECT_EQ(row.LISTNAME, QStringLiteral("Jazz News"));
    EXPECT_EQ(row.LISTEMAIL, QStringLiteral("news@jazz.example.org"));
    EXPECT_EQ(row.SMTPAUTH, 4);
    EXPECT_EQ(row.EXTNUMOFIELDS, 2);
    EXPECT_EQ(row.F2, QStringLiteral("Town"));
    EXPECT_EQ(row.DBTABLE, QStringLiteral("TAVO") + row.LISTID);
    EXPECT_TRUE(world.OpenDatabase()->TableExists(row.DBTABLE));
    EXPECT_EQ(world.CommandFileRequest(), QStringLiteral("UA"));

    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, world.run.programFolder + QStringLiteral("quilbo"));
    EXPECT_EQ(started[0].arguments, (QStringList{QStringLiteral("-TAB0"), row.DBTABLE}));
    EXPECT_EQ(started[0].workingFolder, world.run.programFolder);
}

TEST_P(RegularListPagesTest, DontShowAgainEndsTheOfferForTheNextLists)
{
    {
        const auto sheet = SheetAt(wizard::RegularSummaryPage);
        int starts = 0;
        Summary(*sheet).startProgram = [&](const wizard::ProgramStart&) {
            ++starts;
            return true;
        };
        ModalAnswer<wizard::WhatsNext> answer("dontShowAgainButton");
        Finish(*sheet);
        ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible(); }));
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(
            Profile(world.LocalSettings()).ReadString(QStringLiteral("TAVOWIZ"), QStringLiteral("SHOWWN")),
            QStringLiteral("0"));
    }
    // The next list is made without the offer.
    const auto sheet = SheetAt(wizard::RegularSummaryPage);
    sheet->data().draft.name = QStringLiteral("Second");
    ModalAnswer<wizard::WhatsNext> answer("closeButton");
    Finish(*sheet);
    ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible(); }));
    QTest::qWait(100);
    EXPECT_EQ(answer.shown, 0);
    EXPECT_EQ(ListRows(world).size(), 2u);
}

// While the list is being written, neither Cancel nor the window's close can end the sheet: the user
// hears how the writing ended.
TEST_P(RegularListPagesTest, TheSheetStaysWhileTheListIsWritten)
{
    wizard::HideWhatsNext(world.LocalSettings());
    const auto sheet = SheetAt(wizard::RegularSummaryPage);
    // Another program holds the database, so the writing waits for it.
    const auto other = world.OpenDatabase();
    other->Begin(db::TransactionKind::Write);
    Finish(*sheet);
    ASSERT_TRUE(WaitFor([&] { return Summary(*sheet).Busy(); }));
    EXPECT_FALSE(sheet->button(QWizard::CancelButton)->isEnabled());
    sheet->reject();
    sheet->close();
    QTest::qWait(200);
    EXPECT_TRUE(sheet->isVisible());
    other->Rollback();
    ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(ListRows(world).size(), 1u);
}

TEST_P(RegularListPagesTest, ARefusedFinishShowsWhyAndKeepsTheSheetWithItsEntries)
{
    const QString goodLink = db::EmbeddedConnectString(world.DataFolder(QStringLiteral("tavo.accdb")));
    const QString emptyFile = world.DataFolder(QStringLiteral("empty.accdb"));
    db::Connection::CreateEmbedded(emptyFile);
    struct Case
    {
        const char* what;
        QString link;
        QString caption;
        QString textStart;
    };
    const Case cases[] = {
        {"a database without the lists table", db::EmbeddedConnectString(emptyFile), QString(),
         QStringLiteral("Error:")},
        {"a database link that does not open",
         db::EmbeddedConnectString(world.DataFolder(QStringLiteral("missing.accdb"))),
         QStringLiteral("Error"), QStringLiteral("Error: Could not open database connection: ")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        world.SetDatabaseLink(each.link);
        world.dialogs.shown.clear();
        const auto sheet = SheetAt(wizard::RegularSummaryPage);
        ModalAnswer<wizard::WhatsNext> answer("closeButton");
        Finish(*sheet);
        ASSERT_TRUE(WaitFor([&] { return !world.dialogs.shown.empty(); }));
        EXPECT_EQ(world.dialogs.shown[0].severity, widgets::Severity::Error);
        EXPECT_EQ(world.dialogs.shown[0].caption, each.caption);
        EXPECT_TRUE(world.dialogs.shown[0].text.startsWith(each.textStart))
            << world.dialogs.shown[0].text.toStdString();
        ASSERT_TRUE(WaitForButton(*sheet, QWizard::FinishButton));
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->currentId(), wizard::RegularSummaryPage);
        EXPECT_EQ(Find<QLineEdit>(*sheet, "listNameValue").text(), QStringLiteral("Jazz News"));
        EXPECT_EQ(answer.shown, 0);
        EXPECT_TRUE(world.CommandFileRequest().isEmpty());
        if (&each == &cases[0])
            world.Shoot(*sheet, QStringLiteral("regular-summary-refused"));

        // Once the link is mended, the same entries make the list.
        world.SetDatabaseLink(goodLink);
        Finish(*sheet);
        ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible(); }));
        EXPECT_EQ(world.CommandFileRequest(), QStringLiteral("UA"));
    }
    EXPECT_EQ(ListRows(world).size(), 2u);
}

} // namespace
} // namespace calvetta::testing
