// The mailbox and SMTP pages: the ports that a kind or mode puts in place, the SMTP account taken from
// the mailbox, the pickup folder, and the sending limits as the service reads them.
#include "gui/settings/list_sheet_fixture.h"
#include "texts/tavo_texts.h"

namespace calvetta::testing {

namespace {

const QString L1 = QStringLiteral("L1");

struct PortCase
{
    const char* page;
    const char* choices;
    const char* portEdit;
    int chosen;
    int port;
    const char* column;
};

} // namespace

TEST(ListSheetServers, ChoosingAKindOrModeReplacesEvenATypedPort)
{
    const PortCase cases[] = {
        {"listMailboxPage", "mailboxKindList", "mailboxPortEdit", 0, 110, "POPAUTH"},
        {"listMailboxPage", "mailboxKindList", "mailboxPortEdit", 1, 995, "POPAUTH"},
        {"listMailboxPage", "mailboxKindList", "mailboxPortEdit", 2, 143, "POPAUTH"},
        {"listMailboxPage", "mailboxKindList", "mailboxPortEdit", 3, 993, "POPAUTH"},
        {"listMailboxPage", "mailboxKindList", "mailboxPortEdit", 4, 143, "POPAUTH"},
        {"listSmtpPage", "smtpModeList", "smtpPortEdit", 0, 25, "SMTPAUTH"},
        {"listSmtpPage", "smtpModeList", "smtpPortEdit", 1, 25, "SMTPAUTH"},
        {"listSmtpPage", "smtpModeList", "smtpPortEdit", 2, 465, "SMTPAUTH"},
        {"listSmtpPage", "smtpModeList", "smtpPortEdit", 3, 587, "SMTPAUTH"},
    };
    SheetWorld world;
    world.AddLists();
    for (const PortCase& test : cases) {
        SCOPED_TRACE(std::string(test.choices) + " " + std::to_string(test.chosen));
        // Each case starts from another kind, so that the choice is a change.
        world.Set(L1, QLatin1String(test.column), test.chosen == 0 ? 2 : 0);
        world.Reload();
        ASSERT_TRUE(world.RunSheet([&](gui::PropertySheet& sheet) {
            QWidget& page = ShowPage(sheet, test.page);
            Type(page, test.portEdit, QStringLiteral("2525"));
            Choose(page, test.choices, test.chosen);
        }));
        EXPECT_EQ(world.Stored(L1, QLatin1String(test.column)).toInt(), test.chosen);
        EXPECT_EQ(
            world.Stored(L1, QLatin1String(test.page == std::string("listSmtpPage") ? "SMTPPORT" : "POPPORT"))
                .toInt(),
            test.port);
    }
}

TEST(ListSheetServers, ThePickupFolderModeAsksForTheFolderAndClearsTheAccount)
{
    SheetWorld world;
    world.AddLists();
    world.SetScrambled(L1, QStringLiteral("SMTPUSER"), QStringLiteral("sender"));
    world.SetScrambled(L1, QStringLiteral("SMTPPASS"), QStringLiteral("pw"));
    world.Reload();
    world.files->folders.push_back(QStringLiteral("/srv/pickup"));
    ASSERT_TRUE(world.RunSheet(
        [](gui::PropertySheet& sheet) { Choose(ShowPage(sheet, "listSmtpPage"), "smtpModeList", 4); }));
    ASSERT_EQ(world.files->asked.size(), 1u);
    EXPECT_EQ(world.files->asked[0].caption, world.state->texts[gui::Text::PickupFolderBrowse]);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("SMTPSERVER")).toString(), QStringLiteral("/srv/pickup"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("SMTPPORT")).toInt(), 0);
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("SMTPUSER")), QString());

    // A cancelled folder choice leaves no server at all.
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& page = ShowPage(sheet, "listSmtpPage");
        Choose(page, "smtpModeList", 3);
        Choose(page, "smtpModeList", 4);
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("SMTPAUTH")).toInt(), 4);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("SMTPSERVER")).toString(), QString());
}

TEST(ListSheetServers, SameAsMailboxStoresTheMailboxAccountAsEditedOnItsPage)
{
    SheetWorld world;
    world.AddLists();
    for (const char* column : {"POPUSER", "SMTPUSER"})
        world.SetScrambled(L1, QLatin1String(column), QStringLiteral("birds"));
    for (const char* column : {"POPPASS", "SMTPPASS"})
        world.SetScrambled(L1, QLatin1String(column), QStringLiteral("Wing5"));
    world.Reload();
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& smtp = ShowPage(sheet, "listSmtpPage");
        EXPECT_TRUE(Find<QCheckBox>(smtp, "sameAsMailboxBox").isChecked());
        EXPECT_FALSE(Find<QLineEdit>(smtp, "smtpUserEdit").isEnabled());
        EXPECT_EQ(TextOf(smtp, "smtpUserEdit"), QString());
        EXPECT_EQ(TextOf(smtp, "smtpPasswordEdit"), QString());
        QWidget& mailbox = ShowPage(sheet, "listMailboxPage");
        Type(mailbox, "mailboxUserEdit", QStringLiteral("robin"));
        Type(mailbox, "mailboxPasswordEdit", QStringLiteral("Nest7"));
    }));
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("SMTPUSER")), QStringLiteral("robin"));
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("SMTPPASS")), QStringLiteral("Nest7"));
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("POPUSER")), QStringLiteral("robin"));

    // Unticking gives back nothing of what ticking emptied: the SMTP account is stored empty.
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& smtp = ShowPage(sheet, "listSmtpPage");
        Click(smtp, "sameAsMailboxBox");
        EXPECT_TRUE(Find<QLineEdit>(smtp, "smtpUserEdit").isEnabled());
        EXPECT_EQ(TextOf(smtp, "smtpUserEdit"), QString());
    }));
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("SMTPUSER")), QString());
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("SMTPPASS")), QString());
    EXPECT_EQ(world.StoredPlain(L1, QStringLiteral("POPUSER")), QStringLiteral("robin"));
}

TEST(ListSheetServers, TheFourLimitListsAreStoredAsTheNumbersChosen)
{
    SheetWorld world;
    world.AddLists();
    world.Set(L1, QStringLiteral("EXTSERVERMAXCON"), 123); // not a choice: shown and stored as none
    world.Reload();
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& smtp = ShowPage(sheet, "listSmtpPage");
        EXPECT_EQ(Find<QComboBox>(smtp, "limitMessagesList").currentIndex(), 0);
        Choose(smtp, "pauseSecondsList", 11); // 15 seconds
        Choose(smtp, "pauseAfterList", 13);   // after 25 messages
        Choose(smtp, "limitHoursList", 3);    // 4 hours, but no number of messages
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERPAUSE2")).toInt(), 15);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERMAXCON2")).toInt(), 25);
    // A pair with a zero in it is no limit.
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERMAXCON")).toInt(), 0);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERPAUSE")).toInt(), 0);

    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& smtp = ShowPage(sheet, "listSmtpPage");
        Choose(smtp, "limitMessagesList", 21); // 10000 messages
        Choose(smtp, "limitHoursList", 6);     // in 24 hours
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERMAXCON")).toInt(), 10000);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERPAUSE")).toInt(), 24);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTSERVERPAUSE2")).toInt(), 15);
}

TEST(ListSheetServers, AnEmptyOrTooLargePortOrTimeoutKeepsThePageInFrontAndNamesItsRange)
{
    struct Case
    {
        const char* page;
        const char* field;
        const char* typed;
        const char* highest;
    };
    for (const Case& c : {Case{"listMailboxPage", "mailboxPortEdit", "", "65535"},
                          Case{"listMailboxPage", "mailboxTimeoutEdit", "3601", "3600"},
                          Case{"listSmtpPage", "smtpPortEdit", "65536", "65535"},
                          Case{"listSmtpPage", "smtpTimeoutEdit", "", "3600"}}) {
        SheetWorld world;
        world.AddLists();
        bool stayed = false;
        ASSERT_TRUE(world.RunSheet(
            [&](gui::PropertySheet& sheet) {
                Type(ShowPage(sheet, c.page), c.field, QLatin1String(c.typed));
                ShowPage(sheet, "listNamesPage");
                stayed = sheet.CurrentPage()->objectName() == QLatin1String(c.page);
            },
            false));
        EXPECT_TRUE(stayed) << c.field;
        ASSERT_FALSE(world.dialogs.shown.empty()) << c.field;
        EXPECT_EQ(world.dialogs.shown.back().text,
                  world.state->texts.Format(gui::Text::NumberOutOfRange,
                                            {QStringLiteral("0"), QLatin1String(c.highest)}));
    }
}

} // namespace calvetta::testing
