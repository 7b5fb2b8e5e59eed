// The pages that decide what becomes of the list's mail: non-list messages and their forward address,
// the IMAP note, the automatic responses with the list's own messages, and the opt-in method.
#include "gui/settings/list_sheet_fixture.h"
#include "texts/tavo_texts.h"

#include <QLabel>
#include <QPushButton>

namespace calvetta::testing {

namespace {

const QString L1 = QStringLiteral("L1");
const QString L2 = QStringLiteral("L2");

} // namespace

TEST(ListSheetHandling, OnlyForwardingKeepsTheForwardAddress)
{
    SheetWorld world;
    world.AddLists();
    world.Set(L1, QStringLiteral("REMOVEMSG"), 1);
    world.Reload();
    // Shown with a handling that does not forward, the stored address goes.
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listHandlingPage");
        EXPECT_FALSE(Find<QLineEdit>(page, "forwardAddressEdit").isEnabled());
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTADMINEMAIL")).toString(), QString());

    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listHandlingPage");
        Choose(page, "otherMailList", 0);
        EXPECT_TRUE(Find<QLineEdit>(page, "forwardAddressEdit").isEnabled());
        Type(page, "forwardAddressEdit", QStringLiteral(" Owner@Example.COM "));
        EXPECT_EQ(TextOf(page, "forwardAddressEdit"), QStringLiteral(" owner@example.com ")) << "as typed";
        Type(page, "removeKeywordEdit", QStringLiteral("leave"));
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("REMOVEMSG")).toInt(), 0);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTADMINEMAIL")).toString(),
              QStringLiteral("owner@example.com"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("SUBJECTREMOVE")).toString(), QStringLiteral("leave"));

    // Switching the incoming messages off locks the handling but keeps what it holds.
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listHandlingPage");
        Click(page, "incomingBox");
        for (const char* name :
             {"otherMailList", "forwardAddressEdit", "subscribeKeywordEdit", "removeKeywordEdit"})
            EXPECT_FALSE(Find<QWidget>(page, name).isEnabled()) << name;
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTACTIVE")).toInt(), 0);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTADMINEMAIL")).toString(),
              QStringLiteral("owner@example.com"));
}

TEST(ListSheetHandling, AnImapMailboxShowsItsNoteInPlaceOfTheHandling)
{
    SheetWorld world;
    world.AddLists();
    world.Set(L1, QStringLiteral("POPAUTH"), 2);
    world.Reload();
    ASSERT_TRUE(world.RunSheet([&](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listHandlingPage");
        EXPECT_TRUE(Find<QLabel>(page, "imapNote").isVisible());
        EXPECT_FALSE(Find<QWidget>(page, "otherMailList").isVisible());
        EXPECT_FALSE(Find<QWidget>(page, "forwardAddressEdit").isVisible());
        EXPECT_TRUE(Find<QLabel>(page, "imapFolderNote").isVisible());
        EXPECT_FALSE(Find<QLabel>(page, "otherMailExplanation").isVisible());
        // The page follows the kind chosen on the mailbox page.
        Choose(ShowPage(sheet, "listMailboxPage"), "mailboxKindList", 1);
        ShowPage(sheet, "listHandlingPage");
        EXPECT_FALSE(Find<QLabel>(page, "imapNote").isVisible());
        EXPECT_TRUE(Find<QWidget>(page, "forwardAddressEdit").isVisible());
        Choose(ShowPage(sheet, "listMailboxPage"), "mailboxKindList", 3);
        ShowPage(sheet, "listHandlingPage");
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("POPAUTH")).toInt(), 3);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("REMOVEMSG")).toInt(), 0);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTADMINEMAIL")).toString(),
              QStringLiteral("admin@example.org"));
}

TEST(ListSheetHandling, ALinkedListTakesNoSubscriptionsByMail)
{
    SheetWorld world;
    world.AddLists(true);
    world.Set(L2, QStringLiteral("WELCOMEENABLE"), 1);
    world.Reload();
    world.Select(L2);
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& handling = ShowPage(sheet, "listHandlingPage");
        EXPECT_FALSE(Find<QLineEdit>(handling, "subscribeKeywordEdit").isEnabled());
        EXPECT_EQ(TextOf(handling, "subscribeKeywordEdit"), QString());
        QWidget& responders = ShowPage(sheet, "listRespondersPage");
        for (const char* name : {"subscribeResponderBox", "subscribeDefaultBox", "subscribeOwnBox"}) {
            EXPECT_FALSE(Find<QCheckBox>(responders, name).isEnabled()) << name;
            EXPECT_FALSE(Find<QCheckBox>(responders, name).isChecked()) << name;
        }
        EXPECT_TRUE(Find<QCheckBox>(responders, "removeResponderBox").isEnabled());
    }));
    EXPECT_EQ(world.Stored(L2, QStringLiteral("SUBJECTADD")).toString(), QString());
    EXPECT_EQ(world.Stored(L2, QStringLiteral("WELCOMEENABLE")).toInt(), 0);
}

TEST(ListSheetHandling, ResponderBoxesStoreOffDefaultOrOwnAndTheOwnMessageIsMadeFromTheDefault)
{
    SheetWorld world;
    world.AddLists();
    world.Set(L1, QStringLiteral("WELCOMEENABLE"), 1);
    world.Set(L1, QStringLiteral("BYEENABLE"), 2);
    world.Set(L1, QStringLiteral("ERRORENABLE"), 1);
    world.Reload();
    world.RecordPrograms({QStringLiteral("tavoeditor")});
    WriteBytes(world.Data(QStringLiteral("default/subscribe.msg9")), "shared welcome");
    WriteBytes(world.Data(QStringLiteral("default/remove.msg9")), "shared goodbye");
    WriteBytes(world.Data(QStringLiteral("response/L1.remove.msg9")), "our own goodbye");
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listRespondersPage");
        EXPECT_FALSE(Find<QPushButton>(page, "subscribeEditButton").isEnabled());
        EXPECT_TRUE(Find<QPushButton>(page, "removeEditButton").isEnabled());
        Click(page, "subscribeOwnBox");
        EXPECT_FALSE(Find<QCheckBox>(page, "subscribeDefaultBox").isChecked());
        EXPECT_TRUE(Find<QPushButton>(page, "subscribeEditButton").isEnabled());
        Click(page, "removeOwnBox"); // ticked again: the list's own message stays as it is
        Click(page, "removeEditButton");
        Click(page, "errorResponderBox"); // off: its boxes go grey, whatever they show
        EXPECT_FALSE(Find<QCheckBox>(page, "errorDefaultBox").isEnabled());
        EXPECT_TRUE(Find<QCheckBox>(page, "errorDefaultBox").isChecked());
    }));
    EXPECT_EQ(ReadBytes(world.Data(QStringLiteral("response/L1.subscribe.msg9"))),
              QByteArray("shared welcome"));
    EXPECT_EQ(ReadBytes(world.Data(QStringLiteral("response/L1.remove.msg9"))),
              QByteArray("our own goodbye"));
    EXPECT_EQ(world.ArgumentsOf(QStringLiteral("tavoeditor")),
              (QStringList{QStringLiteral("-MSG"), world.Data(QStringLiteral("response/L1.remove.msg9"))}));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("WELCOMEENABLE")).toInt(), 2);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("BYEENABLE")).toInt(), 2);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("ERRORENABLE")).toInt(), 0);

    // Back to the default message; the own file is kept for a later change of mind.
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listRespondersPage");
        Click(page, "subscribeDefaultBox");
        EXPECT_FALSE(Find<QCheckBox>(page, "subscribeOwnBox").isChecked());
        EXPECT_FALSE(Find<QPushButton>(page, "subscribeEditButton").isEnabled());
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("WELCOMEENABLE")).toInt(), 1);
    EXPECT_TRUE(QFile::exists(world.Data(QStringLiteral("response/L1.subscribe.msg9"))));
}

TEST(ListSheetHandling, DoubleOptInOffersTheConfirmationMessagesAndSingleOptInStillStoresTheBoxes)
{
    SheetWorld world;
    world.AddLists();
    WriteBytes(world.Data(QStringLiteral("default/subscribedopt.msg9")), "please confirm");
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listOptInPage");
        EXPECT_FALSE(Find<QCheckBox>(page, "confirmationOwnBox").isEnabled());
        Choose(page, "optInList", 1);
        EXPECT_TRUE(Find<QCheckBox>(page, "confirmationOwnBox").isEnabled());
        EXPECT_FALSE(Find<QPushButton>(page, "confirmationEditButton").isEnabled());
        Click(page, "confirmationOwnBox");
        EXPECT_TRUE(Find<QPushButton>(page, "confirmationEditButton").isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(page, "confirmationDefaultBox").isChecked());
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTDOPT")).toInt(), 1);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("ADDDOPTFILE")).toInt(), 1);
    EXPECT_EQ(ReadBytes(world.Data(QStringLiteral("response/L1.subscribedopt.msg9"))),
              QByteArray("please confirm"));

    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listOptInPage");
        Choose(page, "optInList", 0);
        EXPECT_FALSE(Find<QCheckBox>(page, "confirmationOwnBox").isEnabled());
        EXPECT_FALSE(Find<QPushButton>(page, "confirmationEditButton").isEnabled());
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTDOPT")).toInt(), 0);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("ADDDOPTFILE")).toInt(), 1);
}

} // namespace calvetta::testing
