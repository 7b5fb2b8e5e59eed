// The program options sheet: what its number, text and list fields store in config9.brenik, and that
// nothing is stored unless the sheet ends with OK and the file could be written.
#include "gui/settings/options_fixture.h"
#include "texts/tavo_texts.h"

#include <QComboBox>
#include <QDir>

namespace calvetta::testing {

TEST(OptionsSheet, TheTimerIsCorrectedWhenStoredAndRefusedBeyondItsRange)
{
    struct Case
    {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"3", "60"}, Case{"0", "0"}, Case{"5", "5"}, Case{"960", "960"}}) {
        OptionsWorld world;
        world.RunOptions([&](gui::PropertySheet& sheet) {
            ASSERT_TRUE(ShowPage(sheet, "optionsTimerPage"));
            TypeInto(sheet, "intervalEdit", QLatin1String(c.typed));
            PressOk(sheet);
        });
        EXPECT_EQ(world.Shared(QStringLiteral("TIMER"), QStringLiteral("INTERVAL")), QLatin1String(c.stored))
            << c.typed;
        EXPECT_EQ(world.LastLog().section(QLatin1Char(' '), 2), world.state->texts[gui::Text::OptionsSaved]);
    }

    OptionsWorld world;
    bool stayed = false;
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsTimerPage"));
        TypeInto(sheet, "intervalEdit", QStringLiteral("961"));
        PressOk(sheet);
        stayed = sheet.isVisible();
        EXPECT_FALSE(ShowPage(sheet, "optionsOutgoingPage")) << "leaving the page is refused too";
        PressCancel(sheet);
    });
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(world.dialogs.shown.empty());
    EXPECT_EQ(
        world.dialogs.shown.back().text,
        world.state->texts.Format(gui::Text::NumberOutOfRange, {QStringLiteral("0"), QStringLiteral("960")}));
    EXPECT_EQ(world.Shared(QStringLiteral("TIMER"), QStringLiteral("INTERVAL")), QStringLiteral("60"));
    EXPECT_TRUE(world.state->logLines().isEmpty());
}

TEST(OptionsSheet, OutgoingMessagesStoreTheHostNamesAndTheMailerEntryBothWays)
{
    struct Case
    {
        const char* written; // by hand in config9.brenik; null: left at the default
        const char* shown;   // the entry selected when the page opens
        const char* chosen;  // null: left as shown
        const char* stored;
    };
    const auto text = [](OptionsWorld& world, gui::Text entry) { return world.state->texts[entry]; };
    for (const Case& c : {
             Case{nullptr, "listname", nullptr, "listname"},
             Case{"friendlyname", "friendlyname", nullptr, "friendlyname"},
             Case{"none", "none", "TAVO", "TAVO"},
             Case{"random", "random", "none", "none"},
             Case{"My Mailer 2.0", "", nullptr, ""},
             Case{"tav", "TAVO", nullptr, "TAVO"},
         }) {
        OptionsWorld world;
        if (c.written)
            world.EditSharedByHand(QStringLiteral("TAVO"), QStringLiteral("XMAILER"),
                                   QLatin1String(c.written));
        const std::map<QString, QString> entries = {
            {QStringLiteral("none"), text(world, gui::Text::MailerNone)},
            {QStringLiteral("random"), text(world, gui::Text::MailerRandom)},
            {QStringLiteral("listname"), text(world, gui::Text::MailerListName)},
            {QStringLiteral("friendlyname"), text(world, gui::Text::MailerFriendlyName)},
            {QStringLiteral("TAVO"), QStringLiteral("TAVO")},
            {QString(), QString()},
        };
        world.RunOptions([&](gui::PropertySheet& sheet) {
            ASSERT_TRUE(ShowPage(sheet, "optionsOutgoingPage"));
            auto& mailer = ChildOf<QComboBox>(sheet, "mailerBox");
            EXPECT_EQ(mailer.count(), 5);
            EXPECT_EQ(mailer.currentText(), entries.at(QLatin1String(c.shown))) << c.written;
            if (c.chosen)
                mailer.setCurrentText(entries.at(QLatin1String(c.chosen)));
            TypeInto(sheet, "messageIdEdit", QStringLiteral("  mail.example.org "));
            TypeInto(sheet, "heloHostNameEdit", QStringLiteral("Relay.Example.org"));
            PressOk(sheet);
        });
        EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("XMAILER")), QLatin1String(c.stored))
            << c.written;
        EXPECT_EQ(world.state->settings.messageId, QStringLiteral("mail.example.org"));
        EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("MESSAGEID")),
                  QStringLiteral("mail.example.org"));
        EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("HELOHOSTNAME")),
                  QStringLiteral("Relay.Example.org"));
    }
}

TEST(OptionsSheet, AMailerWrittenByHandOnAPageNeverShownIsKept)
{
    OptionsWorld world;
    world.EditSharedByHand(QStringLiteral("TAVO"), QStringLiteral("XMAILER"),
                           QStringLiteral("My Mailer 2.0"));
    world.RunOptions([&](gui::PropertySheet& sheet) { PressOk(sheet); });
    EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("XMAILER")),
              QStringLiteral("My Mailer 2.0"));
}

TEST(OptionsSheet, NumbersOfTheLimitsAndRetriesAreCheckedAndStored)
{
    OptionsWorld world;
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsOutgoingPage"));
        TypeInto(sheet, "retryEdit", QStringLiteral("0"));
        EXPECT_FALSE(ShowPage(sheet, "optionsLimitsPage"));
        TypeInto(sheet, "retryEdit", QStringLiteral("10"));
        ASSERT_TRUE(ShowPage(sheet, "optionsLimitsPage"));
        TypeInto(sheet, "messagesPerConnectionEdit", QStringLiteral("501"));
        PressOk(sheet);
        TypeInto(sheet, "messagesPerConnectionEdit", QStringLiteral("500"));
        TypeInto(sheet, "maxPopEdit", QStringLiteral("0"));
        PressOk(sheet);
    });
    EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("RETRY")), QStringLiteral("10"));
    EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("EXTMAXCON")), QStringLiteral("500"));
    EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("MAXPOP")), QStringLiteral("0"));
    EXPECT_EQ(world.dialogs.shown.size(), 2u) << "a refusal for each wrong number";
}

TEST(OptionsSheet, CancelStoresNothing)
{
    OptionsWorld world;
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsTimerPage"));
        TypeInto(sheet, "intervalEdit", QStringLiteral("30"));
        ASSERT_TRUE(ShowPage(sheet, "optionsArchivePage"));
        SetTicked(sheet, "archiveBox", true);
        PressCancel(sheet);
    });
    EXPECT_EQ(world.Shared(QStringLiteral("TIMER"), QStringLiteral("INTERVAL")), QStringLiteral("60"));
    EXPECT_EQ(world.Shared(QStringLiteral("TAVO"), QStringLiteral("ARCHIVE")), QStringLiteral("0"));
    EXPECT_EQ(world.state->settings.interval, 60);
    EXPECT_TRUE(world.state->logLines().isEmpty());
}

TEST(OptionsSheet, ASettingsFileThatCannotBeWrittenIsNamedAndNotLoggedAsSaved)
{
    for (QString storage::ProgramSettings::*blocked :
         {&storage::ProgramSettings::sharedSettingsPath, &storage::ProgramSettings::localSettingsPath}) {
        OptionsWorld world;
        const QString path = world.state->settings.*blocked;
        const QString other = blocked == &storage::ProgramSettings::localSettingsPath
                                  ? world.state->settings.sharedSettingsPath
                                  : world.state->settings.localSettingsPath;
        // A folder where the file should be: no write to it can succeed, whoever runs the test.
        QFile::remove(path);
        QDir().mkpath(path);
        world.RunOptions([&](gui::PropertySheet& sheet) {
            ASSERT_TRUE(ShowPage(sheet, "optionsArchivePage"));
            SetTicked(sheet, "archiveBox", true);
            PressOk(sheet);
        });
        ASSERT_FALSE(world.dialogs.shown.empty()) << path.toStdString();
        EXPECT_EQ(world.dialogs.shown.back().severity, widgets::Severity::Error);
        EXPECT_EQ(world.dialogs.shown.back().text,
                  world.state->texts.Format(gui::Text::OptionsNotSaved, {path}))
            << "only the file that failed is named";
        EXPECT_FALSE(world.dialogs.shown.back().text.contains(other));
        EXPECT_TRUE(world.state->logLines().isEmpty());
    }
}

} // namespace calvetta::testing
