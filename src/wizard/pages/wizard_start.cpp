#include "wizard/pages/wizard_start.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/stored_connect_string.h"
#include "texts/tavo_texts.h"
#include "widgets/icon_theme.h"
#include "widgets/language_start.h"
#include "widgets/logo.h"
#include "wizard/pages/client_sheet.h"
#include "wizard/pages/new_list_sheet.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QShortcut>

namespace calvetta::wizard {

namespace {

const QString kTavoSection = QStringLiteral("TAVO");

// The lengths the main program writes at most; a longer value is cut as it always was.
constexpr int kLongestLanguage = 1024;
constexpr int kLongestDataFolder = 260;
constexpr int kLongestDatabaseLink = 16000;

// The values serve only this check: each page reads the data folder and the database link afresh when
// it needs them, so a change made meanwhile by the main program is seen.
bool MainProgramHasSetUp(const QString& localSettingsPath, widgets::Dialogs& dialogs)
{
    const Profile local(localSettingsPath);
    const QString dataFolder =
        local.ReadString(kTavoSection, QStringLiteral("DATADIR"), {}, kLongestDataFolder);
    const QString databaseLink = storage::ReadDatabaseLink(localSettingsPath, kLongestDatabaseLink);
    if (dataFolder.isEmpty() || !QDir::setCurrent(dataFolder)) {
        dialogs.ShowError(nullptr, kStartErrorCaption, kDataFolderMissing);
        return false;
    }
    if (databaseLink.isEmpty()) {
        dialogs.ShowError(nullptr, kStartErrorCaption, kDatabaseLinkMissing);
        return false;
    }
    return true;
}

std::unique_ptr<WizardSheet> MakeSheet(const QStringList& arguments, WizardRun& run)
{
    if (WantsClientSheet(arguments))
        return std::make_unique<ClientSheet>(run);
    return std::make_unique<NewListSheet>(run);
}

// F1 anywhere in the sheet opens the manual's first page; the pages' help buttons open their own.
void OpenManualOnF1(WizardSheet& sheet, const WizardRun& run)
{
    auto* help = new QShortcut(QKeySequence::HelpContents, &sheet);
    QObject::connect(help, &QShortcut::activated, &sheet,
                     [&sheet, &run] { run.OpenHelp(&sheet, run.texts[gui::Text::UserManualAddress]); });
}

} // namespace

bool WantsClientSheet(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' ')).toUpper().contains(QLatin1String("-ADDUSER"));
}

int RunWizardProgram(const QStringList& arguments, widgets::Dialogs& dialogs, const QString& programFolder)
{
    widgets::UseIconTheme();
    QApplication::setWindowIcon(widgets::LogoIcon());

    const QString localSettingsPath = LocalSettingsPath();
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : programFolder;
    storage::LanguageTexts& texts = storage::LanguageStrings();
    const QString language =
        Profile(localSettingsPath)
            .ReadString(kTavoSection, QStringLiteral("LANG"),
                        QString::fromLatin1(widgets::kEnglishLanguageFile), kLongestLanguage);
    // The wizard writes no setting before a Finish: the choice of language is the main program's.
    if (!widgets::LoadLanguage(texts, folder, language, dialogs))
        return kStartRefused;
    if (!MainProgramHasSetUp(localSettingsPath, dialogs))
        return kStartRefused;

    WizardRun run{folder, localSettingsPath, texts, dialogs};
    const std::unique_ptr<WizardSheet> sheet = MakeSheet(arguments, run);
    OpenManualOnF1(*sheet, run);
    sheet->exec();
    return 0;
}

} // namespace calvetta::wizard
