// The About box's choice of language, and the start-up's answers to what it cannot work with: a missing
// or garbled language file, an old data format, a missing data folder and a database that will not open.
#include "gui/shell/about_dialog.h"
#include "gui/shell/startup.h"
#include "platform/profile.h"
#include "shell_fixture.h"
#include "support/temp_folder.h"
#include "widgets/language_start.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace calvetta::testing {
namespace {

QString Lang(const gui::AppState& state)
{
    return Profile(state.settings.localSettingsPath)
        .ReadString(QStringLiteral("TAVO"), QStringLiteral("LANG"));
}

TEST(AboutDialog, ChoosingALanguageStoresItAtOnceForTheNextStart)
{
    ShellWorld shell;
    gui::AboutDialog about(*shell.world.state, shell.window.get());
    auto* box = about.findChild<QComboBox*>(QStringLiteral("languageBox"));
    EXPECT_EQ(box->currentText(), QStringLiteral("English"));
    box->setCurrentIndex(box->findText(QStringLiteral("Deutsch")));
    EXPECT_EQ(Lang(*shell.world.state), QStringLiteral("Deutsch.txt"));
    ASSERT_EQ(shell.world.dialogs.shown.size(), 1u);
    EXPECT_EQ(shell.world.dialogs.shown[0].text,
              QStringLiteral("The new language takes effect when the program is started again."));

    shell.world.state->settings.language = QStringLiteral("klingon.txt");
    gui::AboutDialog unknown(*shell.world.state, shell.window.get());
    EXPECT_EQ(unknown.findChild<QComboBox*>(QStringLiteral("languageBox"))->currentIndex(), -1);
}

TEST(AboutDialog, AChoiceThatCannotBeStoredIsToldAndNotTakenOver)
{
    ShellWorld shell;
    gui::AppState& state = *shell.world.state;
    // A folder where the settings file should be: no write to it can succeed, whoever runs the test.
    const QString path = state.settings.localSettingsPath;
    QFile::remove(path);
    QDir().mkpath(path);
    gui::AboutDialog about(state, shell.window.get());
    auto* box = about.findChild<QComboBox*>(QStringLiteral("languageBox"));
    box->setCurrentIndex(box->findText(QStringLiteral("Deutsch")));

    ASSERT_EQ(shell.world.dialogs.shown.size(), 1u);
    EXPECT_EQ(shell.world.dialogs.shown[0].severity, widgets::Severity::Error);
    EXPECT_EQ(shell.world.dialogs.shown[0].text, state.texts.Format(gui::Text::LanguageNotSaved, {path}));
    EXPECT_EQ(state.settings.language, QStringLiteral("english.txt"));
    EXPECT_EQ(box->currentText(), QStringLiteral("English")) << "the box shows the language still in force";
}

TEST(StartUp, LanguageFileMissingOrGarbled)
{
    TempFolder folder;
    RecordingDialogs dialogs;
    storage::LanguageTexts texts;
    const QString local = folder.Path(QStringLiteral("local9.brenik"));
    QString language = QStringLiteral("deutsch.txt");
    EXPECT_FALSE(widgets::LoadStartLanguage(texts, folder.Path(), language, local, dialogs));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Critical Error"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Language file not found or damaged.\nPlease re-install the software."));

    // A file whose text 3 came through as question marks, beside the English one.
    QFile::copy(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/english.txt"),
                folder.Path(QStringLiteral("english.txt")));
    storage::LanguageTexts garbled;
    garbled.Set(3, QStringLiteral("???"));
    EXPECT_TRUE(widgets::LanguageLooksGarbled(garbled));
    garbled.Set(3, QStringLiteral("a?b"));
    EXPECT_FALSE(widgets::LanguageLooksGarbled(garbled)) << "only a leading question mark counts in 0 to 6";
    garbled.Set(185, QStringLiteral("a?b"));
    EXPECT_TRUE(widgets::LanguageLooksGarbled(garbled));

    QFile file(folder.Path(QStringLiteral("Russian.TXT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArrayLiteral("\xff\xfe") +
               QByteArray(reinterpret_cast<const char*>(u"0003=??????\r\n"), 26));
    file.close();
    dialogs.shown.clear();
    language = QStringLiteral("russian.txt");
    EXPECT_TRUE(widgets::LoadStartLanguage(texts, folder.Path(), language, local, dialogs));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Invalid Codepage"));
    EXPECT_EQ(language, QStringLiteral("english.txt"));
    EXPECT_EQ(Profile(local).ReadString(QStringLiteral("TAVO"), QStringLiteral("LANG")),
              QStringLiteral("english.txt"));
    EXPECT_EQ(texts.At(0), QStringLiteral("&File"));
}

TEST(StartUp, DataFolderChecksEndInTheirMessagesOrTheSetup)
{
    // The check makes the data folder the working folder; the test's folders go when it ends.
    const QString working = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(working); });
    {
        GuiWorld world;
        world.state->CloseDatabase();
        Profile(world.state->settings.localSettingsPath)
            .Write(QStringLiteral("TAVO"), QStringLiteral("VERSIONCOMP"), QStringLiteral("89"));
        bool setupRan = false;
        EXPECT_FALSE(gui::CheckDataDirectory(*world.state, [&](gui::AppState&) { return setupRan = true; }));
        EXPECT_FALSE(setupRan);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].caption, gui::kIncompatibleVersionCaption);

        Profile(world.state->settings.localSettingsPath)
            .Write(QStringLiteral("TAVO"), QStringLiteral("VERSIONCOMP"), QStringLiteral("90"));
        EXPECT_TRUE(gui::CheckDataDirectory(*world.state, {})) << "90 is accepted, and the database opens";
    }
    {
        // No data folder: the setup runs, and cancelling it ends the program.
        GuiWorld world;
        world.state->CloseDatabase();
        world.state->settings.dataFolder = QStringLiteral("/");
        int setups = 0;
        EXPECT_FALSE(gui::CheckDataDirectory(*world.state, [&](gui::AppState&) { return ++setups, false; }));
        EXPECT_EQ(setups, 1);
        EXPECT_TRUE(world.dialogs.shown.empty());
    }
    {
        // A data folder that is gone cannot become the working folder: it counts as none, and the setup
        // runs rather than anything opening files there.
        GuiWorld world;
        world.state->CloseDatabase();
        world.state->settings.dataFolder = world.Data(QStringLiteral("removed meanwhile/"));
        int setups = 0;
        EXPECT_FALSE(gui::CheckDataDirectory(*world.state, [&](gui::AppState& state) {
            EXPECT_TRUE(state.settings.dataFolder.isEmpty());
            return ++setups, false;
        }));
        EXPECT_EQ(setups, 1);
    }
    {
        // A database that cannot be opened: its box, then the setup, which mends it.
        GuiWorld world;
        world.state->CloseDatabase();
        const QString good = world.state->settings.databaseLink;
        world.state->settings.databaseLink =
            db::EmbeddedConnectString(world.Data(QStringLiteral("gone.accdb")));
        const bool configured = gui::CheckDataDirectory(*world.state, [&](gui::AppState& state) {
            state.settings.databaseLink = good;
            return state.OpenDatabase();
        });
        EXPECT_TRUE(configured);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown[0].caption, QStringLiteral("Open Database failed"));
    }
}

} // namespace
} // namespace calvetta::testing
