// Returned-mail detection in the program options: the switches of [RETURNED] as shown and stored, and
// the pattern dialog, whose patterns are stored however the sheet ends.
#include "gui/settings/options_fixture.h"
#include "gui/settings/returned_mail_patterns.h"

namespace calvetta::testing {

namespace {

const QString kReturned = QStringLiteral("RETURNED");
const char* const kKindBoxes[] = {"filterBox",    "hardBounceBox", "softBounceBox", "generalBounceBox",
                                  "mailBlockBox", "autoReplyBox",  "transientBox",  "challengeBox"};

} // namespace

TEST(OptionsReturnedMail, AnySwitchValueCountsAsOnAndDetectOffDisablesTheKinds)
{
    OptionsWorld world;
    world.EditSharedByHand(kReturned, QStringLiteral("CHALLENGE"), QStringLiteral("0"));
    world.EditSharedByHand(kReturned, QStringLiteral("DETECT"), QStringLiteral("0"));
    world.EditSharedByHand(kReturned, QStringLiteral("REMOVE"), QStringLiteral("yes"));
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsReturnedPage"));
        EXPECT_FALSE(ChildOf<QCheckBox>(sheet, "detectBox").isChecked());
        EXPECT_FALSE(ChildOf<QCheckBox>(sheet, "removeBox").isChecked()) << "only \"1\" ticks it";
        EXPECT_TRUE(ChildOf<QCheckBox>(sheet, "challengeBox").isChecked());
        EXPECT_FALSE(ChildOf<QCheckBox>(sheet, "autoReplyBox").isChecked());
        for (const char* box : kKindBoxes)
            EXPECT_FALSE(ChildOf<QCheckBox>(sheet, box).isEnabled()) << box;
        EXPECT_FALSE(ChildOf<QPushButton>(sheet, "customizeKeywordsButton").isEnabled());

        SetTicked(sheet, "detectBox", true);
        for (const char* box : kKindBoxes)
            EXPECT_TRUE(ChildOf<QCheckBox>(sheet, box).isEnabled()) << box;
        SetTicked(sheet, "hardBounceBox", false);
        SetTicked(sheet, "transientBox", true);
        PressOk(sheet);
    });
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("CHALLENGE")), QStringLiteral("1"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("DETECT")), QStringLiteral("1"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("REMOVE")), QStringLiteral("0"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("HARDBOUNCE")), QString()) << "off is empty";
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("TRANSIENT")), QStringLiteral("1"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("FILTER")), QString());

    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsReturnedPage"));
        SetTicked(sheet, "detectBox", false);
        SetTicked(sheet, "removeBox", true);
        PressOk(sheet);
    });
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("DETECT")), QStringLiteral("0"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("REMOVE")), QStringLiteral("0"))
        << "a disabled box cannot be ticked";
}

TEST(OptionsReturnedMail, PatternsAreUpperCaseAndStoredAtOnceEvenWhenTheSheetIsCancelled)
{
    OptionsWorld world;
    world.EditSharedByHand(kReturned, QStringLiteral("SUBJECT9"), QStringLiteral("bounced"));
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsReturnedPage"));
        ASSERT_TRUE(ShowPage(sheet, "optionsTimerPage"));
        TypeInto(sheet, "intervalEdit", QStringLiteral("30"));
        ASSERT_TRUE(ShowPage(sheet, "optionsReturnedPage"));
        WhenShown<gui::CustomizeDetection>([&](gui::CustomizeDetection& dialog) {
            EXPECT_EQ(ChildOf<QLineEdit>(dialog, "senderEdit3").text(), QStringLiteral("POSTMASTER"));
            EXPECT_EQ(ChildOf<QLineEdit>(dialog, "subjectEdit9").text(), QStringLiteral("BOUNCED"));
            TypeInto(dialog, "senderEdit7", QStringLiteral("postmaster@"));
            EXPECT_EQ(ChildOf<QLineEdit>(dialog, "senderEdit7").text(), QStringLiteral("POSTMASTER@"));
            TypeInto(dialog, "subjectEdit0", QString());
            TypeInto(dialog, "subjectEdit19", QStringLiteral(" Undeliverable: "));
            dialog.accept();
        });
        Click(sheet, "customizeKeywordsButton");
        PressCancel(sheet);
    });
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("FROM7")), QStringLiteral("POSTMASTER@"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("SUBJECT9")), QStringLiteral("BOUNCED"));
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("SUBJECT0")), QString())
        << "kept empty, not the default";
    EXPECT_EQ(world.state->settings.returnedSubject[19], QStringLiteral(" UNDELIVERABLE: ")) << "not trimmed";
    EXPECT_EQ(world.Shared(QStringLiteral("TIMER"), QStringLiteral("INTERVAL")), QStringLiteral("60"))
        << "the other pages are stored only with OK";

    // Cancel in the dialog leaves the patterns as they were, and they are stored again unchanged.
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ASSERT_TRUE(ShowPage(sheet, "optionsReturnedPage"));
        WhenShown<gui::CustomizeDetection>([&](gui::CustomizeDetection& dialog) {
            TypeInto(dialog, "senderEdit7", QStringLiteral("other"));
            dialog.reject();
        });
        Click(sheet, "customizeKeywordsButton");
        PressCancel(sheet);
    });
    EXPECT_EQ(world.Shared(kReturned, QStringLiteral("FROM7")), QStringLiteral("POSTMASTER@"));
}

} // namespace calvetta::testing
