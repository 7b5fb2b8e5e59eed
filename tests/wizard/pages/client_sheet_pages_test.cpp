// The client sheet clicked through: the lists read when the first page shows, Next held back until a
// list, a name and an address are given, the same list chosen again after Back, and Finish adding the
// account; a database that does not open, on the first page or at Finish, is shown and leaves the
// sheet open with its entries.
#include "platform/database/connect_string.h"
#include "storage/recordsets.h"
#include "storage/scrambler.h"
#include "support/qt_print.h"
#include "wizard/list_creation.h"
#include "wizard/pages/client_sheet.h"
#include "wizard/pages/page_answers.h"
#include "wizard/pages/wizard_world.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace calvetta::testing {
namespace {

using wizard::ClientSheet;
using wizard::Text;

// Two lists, one named like the start of the other.
void AddLists(WizardWorld& world)
{
    const auto database = world.OpenDatabase();
    for (const auto& [id, name] : {std::pair{"L1", "News"}, std::pair{"L2", "News Letter"}}) {
        wizard::ListDraft draft;
        draft.name = QLatin1String(name);
        draft.address = QString::fromLatin1(id).toLower() + QStringLiteral("@example.org");
        const auto outcome = wizard::CreateList(*database, {}, draft, QLatin1String(id), {});
        ASSERT_TRUE(outcome.created()) << outcome.detail.toStdString();
    }
}

QComboBox& Lists(QWizard& sheet)
{
    return Find<QComboBox>(sheet, "listCombo");
}

void Choose(QWizard& sheet, const char* list)
{
    Lists(sheet).setCurrentIndex(Lists(sheet).findText(QLatin1String(list)));
}

bool NextOn(QWizard& sheet)
{
    return sheet.button(QWizard::NextButton)->isEnabled();
}

std::vector<storage::UserRow> ClientRows(WizardWorld& world)
{
    const auto database = world.OpenDatabase();
    storage::AUSERDB users(*database);
    std::vector<storage::UserRow> rows;
    if (users.OpenTable())
        for (; !users.IsEOF(); users.MoveNext())
            rows.push_back(users);
    return rows;
}

class ClientSheetPagesTest : public ::testing::TestWithParam<Language>
{
protected:
    ClientSheetPagesTest() : world(GetParam()) { AddLists(world); }

    std::unique_ptr<ClientSheet> ShownSheet()
    {
        auto sheet = std::make_unique<ClientSheet>(world.run);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }

    // The first page once it has read the lists, or given up on them.
    bool ListsRead(ClientSheet& sheet)
    {
        return WaitFor([&] { return sheet.currentPage()->isEnabled(); });
    }

    QString GoodLink() const
    {
        return db::EmbeddedConnectString(world.DataFolder(QStringLiteral("tavo.accdb")));
    }

    WizardWorld world;
};

INSTANTIATE_TEST_SUITE_P(Languages, ClientSheetPagesTest,
                         ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return LanguageCode(info.param).toStdString(); });

TEST_P(ClientSheetPagesTest, FromTheListToFinishTheAccountIsStoredScrambledWithTheListId)
{
    const auto sheet = ShownSheet();
    ASSERT_TRUE(ListsRead(*sheet));
    ASSERT_EQ(Lists(*sheet).count(), 2);
    EXPECT_EQ(Lists(*sheet).currentIndex(), -1) << "no list is taken for the user";
    EXPECT_FALSE(NextOn(*sheet));

    // Next waits for a list, a name and an address; the description may stay empty.
    Choose(*sheet, "News");
    EXPECT_FALSE(NextOn(*sheet));
    Type(*sheet, "clientNameEdit", QStringLiteral("Editor"));
    EXPECT_FALSE(NextOn(*sheet));
    Type(*sheet, "clientEmailEdit", QStringLiteral(" Editor@Example.ORG"));
    EXPECT_TRUE(NextOn(*sheet));
    world.Shoot(*sheet, QStringLiteral("client-list"));

    Next(*sheet);
    ASSERT_EQ(sheet->currentId(), wizard::ClientPasswordsPage);
    const QString send = Find<QLineEdit>(*sheet, "sendPasswordEdit").text();
    EXPECT_TRUE(send.startsWith(QLatin1Char('S'))) << send.toStdString();
    EXPECT_TRUE(Find<QLineEdit>(*sheet, "testPasswordEdit").text().startsWith(QLatin1String("TP")));
    Type(*sheet, "testPasswordEdit", QStringLiteral("TP-own"));
    world.Shoot(*sheet, QStringLiteral("client-passwords"));

    // Back reads the lists again and chooses "News" by its whole name, not "News Letter".
    Back(*sheet);
    ASSERT_TRUE(ListsRead(*sheet));
    EXPECT_EQ(Lists(*sheet).currentText(), QStringLiteral("News"));
    EXPECT_TRUE(NextOn(*sheet));
    Next(*sheet);
    EXPECT_EQ(Find<QLineEdit>(*sheet, "sendPasswordEdit").text(), send) << "made once, with the sheet";
    EXPECT_EQ(Find<QLineEdit>(*sheet, "testPasswordEdit").text(), QStringLiteral("TP-own"));
    Next(*sheet);

    ASSERT_EQ(sheet->currentId(), wizard::ClientOptionsPage);
    Find<QCheckBox>(*sheet, "reportCheck").click();
    world.Shoot(*sheet, QStringLiteral("client-options"));
    Finish(*sheet);
    ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible(); }));
    EXPECT_TRUE(world.dialogs.shown.empty());
    EXPECT_EQ(world.CommandFileRequest(), QStringLiteral("UA"));

    const std::vector<storage::UserRow> rows = ClientRows(world);
    ASSERT_EQ(rows.size(), 1u);
    const storage::UserRow& row = rows.front();
    const auto decode = [](const QString& stored) {
        EXPECT_TRUE(stored.startsWith(QLatin1String("@@"))) << stored.toStdString();
        return storage::AUSERDB::Scramble(stored, storage::ScrambleDirection::Decode, QStringLiteral("L1"));
    };
    EXPECT_EQ(row.LISTID, QStringLiteral("L1"));
    EXPECT_EQ(row.USERNAME, QStringLiteral("Editor"));
    EXPECT_EQ(decode(row.EMAIL), QStringLiteral(" Editor@Example.ORG")); // exactly as typed
    EXPECT_EQ(decode(row.SUBJECT_SEND), send);
    EXPECT_EQ(decode(row.SUBJECT_TESTP), QStringLiteral("TP-own"));
    EXPECT_EQ(row.USTATUS, 9);
    EXPECT_EQ(row.SENDSEND, 1);
    EXPECT_EQ(row.SENDREP, 0);
}

TEST_P(ClientSheetPagesTest, ListsThatCannotBeReadAreShownAndTriedAgain)
{
    world.SetDatabaseLink(db::EmbeddedConnectString(world.DataFolder(QStringLiteral("missing.accdb"))));
    const auto sheet = ShownSheet();
    ASSERT_TRUE(ListsRead(*sheet));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(
        world.dialogs.shown[0].text.startsWith(QLatin1String("Error: Could not open database connection: ")));
    EXPECT_EQ(Find<QLabel>(*sheet, "listsStatus").text(), world.run.T(Text::ClientListsNotRead));
    EXPECT_TRUE(Button(*sheet, "retryButton").isVisible());
    Type(*sheet, "clientNameEdit", QStringLiteral("Editor"));
    Type(*sheet, "clientEmailEdit", QStringLiteral("editor@example.org"));
    EXPECT_FALSE(NextOn(*sheet));
    world.Shoot(*sheet, QStringLiteral("client-lists-not-read"));

    world.SetDatabaseLink(GoodLink());
    Button(*sheet, "retryButton").click();
    ASSERT_TRUE(ListsRead(*sheet));
    EXPECT_EQ(Lists(*sheet).count(), 2);
    EXPECT_FALSE(Button(*sheet, "retryButton").isVisible());
    EXPECT_FALSE(Find<QLabel>(*sheet, "listsStatus").isVisible());
    Choose(*sheet, "News Letter");
    EXPECT_TRUE(NextOn(*sheet));
    EXPECT_EQ(world.dialogs.shown.size(), 1u);
}

TEST_P(ClientSheetPagesTest, ARefusedFinishShowsWhyAndKeepsTheSheetWithItsEntries)
{
    const QString withoutClients = world.DataFolder(QStringLiteral("lists-only.accdb"));
    {
        const auto database = db::Connection::CreateEmbedded(withoutClients);
        ASSERT_TRUE(storage::ALISTDB::CreateTable(*database));
    }
    const auto sheet = ShownSheet();
    ASSERT_TRUE(ListsRead(*sheet));
    Choose(*sheet, "News Letter");
    Type(*sheet, "clientNameEdit", QStringLiteral("Editor"));
    Type(*sheet, "clientEmailEdit", QStringLiteral("editor@example.org"));
    Next(*sheet);
    Next(*sheet);
    Find<QCheckBox>(*sheet, "enabledCheck").click();

    for (const QString& link :
         {db::EmbeddedConnectString(withoutClients),
          db::EmbeddedConnectString(world.DataFolder(QStringLiteral("missing.accdb")))}) {
        world.dialogs.shown.clear();
        world.SetDatabaseLink(link);
        Finish(*sheet);
        ASSERT_TRUE(WaitFor([&] { return !world.dialogs.shown.empty(); }));
        EXPECT_EQ(world.dialogs.shown[0].severity, widgets::Severity::Error);
        EXPECT_TRUE(world.dialogs.shown[0].text.startsWith(QLatin1String("Error:")));
        ASSERT_TRUE(WaitForButton(*sheet, QWizard::FinishButton));
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->currentId(), wizard::ClientOptionsPage);
        EXPECT_FALSE(Find<QCheckBox>(*sheet, "enabledCheck").isChecked());
        EXPECT_TRUE(world.CommandFileRequest().isEmpty());
    }

    world.SetDatabaseLink(GoodLink());
    Finish(*sheet);
    ASSERT_TRUE(WaitFor([&] { return !sheet->isVisible(); }));
    const std::vector<storage::UserRow> rows = ClientRows(world);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].LISTID, QStringLiteral("L2"));
    EXPECT_EQ(rows[0].USTATUS, 0);
}

} // namespace
} // namespace calvetta::testing
