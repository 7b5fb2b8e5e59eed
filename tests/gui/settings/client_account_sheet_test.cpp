// The client account sheet, opened from the clients tab: what it shows of a TAVO9_USERS row and what it
// stores back, the resend request that is written at once, and the failures a user must be told of.
#include "gui/settings/sheet_clicks.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "texts/tavo_texts.h"

namespace calvetta::testing {

namespace {

class AccountWorld : public TabWorld
{
public:
    AccountWorld() : lists(*state, nullptr), clients(*state, nullptr)
    {
        AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
        lists.Refresh();
    }

    // Selects the client in the tab and runs the command; `clicks` must close the sheet.
    void EditAccount(const QString& userId, std::function<void(gui::PropertySheet&)> clicks)
    {
        clients.Refresh();
        clients.mainList()->SelectKey(userId);
        WhenShown<gui::PropertySheet>(std::move(clicks));
        commands->Run(gui::Command::AccountSettings);
    }

    QVariant Column(const QString& userId, const char* column)
    {
        return database().QueryValue(QStringLiteral("SELECT %1 FROM TAVO9_USERS WHERE USERID = '%2'")
                                         .arg(QLatin1String(column), userId));
    }

    void RefuseUpdates()
    {
        database().Execute(
            QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON TAVO9_USERS BEGIN "
                           "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    }

    gui::ListsTab lists;
    gui::ClientsTab clients;
};

} // namespace

TEST(ClientAccountSheet, APendingInstructionMessageSurvivesOkAndUncheckingDisables)
{
    AccountWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"), 9);
    world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(),
                  world.state->texts.Format(gui::Text::AccountSheetCaption, {QStringLiteral("Ann")}));
        ASSERT_TRUE(ShowPage(sheet, "accountOptionsPage"));
        EXPECT_TRUE(ChildOf<QCheckBox>(sheet, "enableUserBox").isChecked());
        SetTicked(sheet, "reportBox", true);
        PressOk(sheet);
    });
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "USTATUS").toInt(), 9);
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "SENDREP").toInt(), 1);
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "SENDSEND").toInt(), 0);

    world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "accountOptionsPage"));
        SetTicked(sheet, "enableUserBox", false);
        PressOk(sheet);
    });
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "USTATUS").toInt(), 0);
}

TEST(ClientAccountSheet, TheResendRequestIsStoredAtOnceAndSurvivesCancelAndOk)
{
    AccountWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"), 1);
    world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "passwordsPage"));
        Click(sheet, "resendButton");
        PressCancel(sheet);
    });
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "USTATUS").toInt(), 9);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text, world.state->texts[gui::Text::InstructionRequested]);
    EXPECT_TRUE(world.state->logLines().isEmpty());

    // OK after a resend leaves the account as the sheet shows it: enabled with the request pending,
    // even when it was disabled, or disabled when the box is unticked after the resend.
    struct Case
    {
        int opened;
        bool untick;
        int stored;
    };
    for (const Case& c : {Case{1, false, 9}, Case{0, false, 9}, Case{0, true, 0}, Case{1, true, 0}}) {
        world.database().Execute(QStringLiteral("UPDATE TAVO9_USERS SET USTATUS = %1").arg(c.opened));
        bool shownTicked = false;
        world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
            ASSERT_TRUE(ShowPage(sheet, "passwordsPage"));
            Click(sheet, "resendButton");
            ASSERT_TRUE(ShowPage(sheet, "accountOptionsPage"));
            shownTicked = ChildOf<QCheckBox>(sheet, "enableUserBox").isChecked();
            if (c.untick)
                SetTicked(sheet, "enableUserBox", false);
            PressOk(sheet);
        });
        EXPECT_TRUE(shownTicked) << "opened as " << c.opened;
        EXPECT_EQ(world.Column(QStringLiteral("U1"), "USTATUS").toInt(), c.stored)
            << "opened as " << c.opened << (c.untick ? ", unticked" : "");
    }
}

TEST(ClientAccountSheet, EditsAreStoredScrambledWithTheListIdAndShownAfterTheRefresh)
{
    struct Case
    {
        const char* listId;
        const char* listShown;
    };
    for (const Case& c : {Case{"L1", "Birds"}, Case{"GONE", "GONE"}}) {
        AccountWorld world;
        const QString listId = QLatin1String(c.listId);
        world.AddClient(QStringLiteral("U1"), listId, QStringLiteral("Ann"));
        world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
            EXPECT_EQ(ChildOf<QLineEdit>(sheet, "emailEdit").text(), QStringLiteral("ann@client.example"));
            EXPECT_EQ(ChildOf<QLineEdit>(sheet, "listText").text(), QLatin1String(c.listShown));
            TypeInto(sheet, "emailEdit", QStringLiteral("news@ann.example"));
            TypeInto(sheet, "descriptionEdit", QStringLiteral("Ann's shop"));
            ASSERT_TRUE(ShowPage(sheet, "passwordsPage"));
            TypeInto(sheet, "sendPasswordEdit", QStringLiteral("go-ahead"));
            TypeInto(sheet, "testPasswordEdit", QStringLiteral("try-it"));
            PressOk(sheet);
        });
        const auto scrambled = [&](const QString& plain) {
            return storage::AUSERDB::Scramble(plain, storage::ScrambleDirection::Encode, listId);
        };
        EXPECT_EQ(world.Column(QStringLiteral("U1"), "EMAIL").toString(),
                  scrambled(QStringLiteral("news@ann.example")));
        EXPECT_EQ(world.Column(QStringLiteral("U1"), "SUBJECT_SEND").toString(),
                  scrambled(QStringLiteral("go-ahead")));
        EXPECT_EQ(world.Column(QStringLiteral("U1"), "SUBJECT_TESTP").toString(),
                  scrambled(QStringLiteral("try-it")));
        EXPECT_EQ(world.Column(QStringLiteral("U1"), "USERDESC").toString(), QStringLiteral("Ann's shop"));
        EXPECT_EQ(world.Column(QStringLiteral("U1"), "LISTID").toString(), listId);
        EXPECT_EQ(world.clients.mainList()->topLevelItem(0)->text(1), QStringLiteral("news@ann.example"));
        EXPECT_EQ(world.LastLog().section(QLatin1Char(' '), 2),
                  world.state->texts.Format(gui::Text::AccountSaved, {QStringLiteral("news@ann.example"),
                                                                      QLatin1String(c.listShown)}));
    }
}

TEST(ClientAccountSheet, APasswordOfThirtyOneCharactersCannotBeSaved)
{
    AccountWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
    bool stayed = false;
    world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "passwordsPage"));
        TypeInto(sheet, "sendPasswordEdit", QString(31, QLatin1Char('x')));
        PressOk(sheet);
        stayed = sheet.isVisible();
        TypeInto(sheet, "sendPasswordEdit", QString(30, QLatin1Char('x')));
        ASSERT_TRUE(ShowPage(sheet, "accountPage"));
        PressCancel(sheet);
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text,
              world.state->texts.Format(gui::Text::TextTooLong, {QStringLiteral("30")}));
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "SUBJECT_SEND").toString(), QString());
}

TEST(ClientAccountSheet, ASaveOrResendTheDatabaseRefusesIsReportedAndNotLogged)
{
    AccountWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"), 1);
    world.RefuseUpdates();
    world.EditAccount(QStringLiteral("U1"), [&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "passwordsPage"));
        Click(sheet, "resendButton");
        TypeInto(sheet, "sendPasswordEdit", QStringLiteral("go-ahead"));
        PressOk(sheet);
    });
    ASSERT_EQ(world.dialogs.shown.size(), 2u);
    for (const auto& shown : world.dialogs.shown) {
        EXPECT_EQ(shown.severity, widgets::Severity::Error);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("readonly"))) << shown.text.toStdString();
    }
    EXPECT_EQ(world.Column(QStringLiteral("U1"), "USTATUS").toInt(), 1);
    EXPECT_TRUE(world.state->logLines().isEmpty());
}

TEST(ClientAccountSheet, AClientDeletedMeanwhileShowsNoSheetAndLeavesTheList)
{
    AccountWorld world;
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
    world.clients.Refresh();
    world.clients.mainList()->SelectKey(QStringLiteral("U1"));
    world.database().Execute(QStringLiteral("DELETE FROM TAVO9_USERS"));
    // A sheet shown by mistake is closed again, so the test ends either way; the guard ends with it.
    bool shown = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard.start(10);
    world.commands->Run(gui::Command::AccountSettings);
    EXPECT_FALSE(shown);
    EXPECT_EQ(world.clients.mainList()->topLevelItemCount(), 0);
    EXPECT_TRUE(world.dialogs.shown.empty());
}

TEST(ClientAccountSheet, WithoutASelectedClientTheUserIsTold)
{
    AccountWorld world;
    world.commands->Run(gui::Command::AccountSettings);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].caption, world.state->texts[gui::Text::AccountSettingsCaption]);
    EXPECT_EQ(world.dialogs.shown[0].text, world.state->texts[gui::Text::NoAccountSelected]);
}

} // namespace calvetta::testing
