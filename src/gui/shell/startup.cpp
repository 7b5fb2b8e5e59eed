#include "gui/shell/startup.h"

#include "gui/shell/commands.h"
#include "gui/shell/main_window.h"
#include "gui/update/update_commands.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "texts/tavo_texts.h"
#include "widgets/icon_theme.h"
#include "widgets/language_start.h"
#include "widgets/logo.h"
#include "widgets/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>

namespace calvetta::gui {

namespace {

const QString kTavoSection = QStringLiteral("TAVO");
constexpr int kOldestDataFormat = 90; // VERSIONCOMP below this is data of an old version
constexpr int kUnknownDataFormat = 9999;

bool DataFormatUsable(const AppState& state)
{
    const int format = Profile(state.settings.localSettingsPath)
                           .ReadInt(kTavoSection, QStringLiteral("VERSIONCOMP"), kUnknownDataFormat);
    return format >= kOldestDataFormat;
}

void UseDataFolderAsWorkingFolder(AppState& state)
{
    QString& folder = state.settings.dataFolder;
    if (folder == QLatin1String("/") || folder == QLatin1String("\\"))
        folder.clear();
    if (!folder.isEmpty() && !QDir::setCurrent(folder))
        folder.clear();
}

void StartServiceQuietly(const AppState& state)
{
    if (state.settings.clientMode)
        return;
    // Failures show in the poll, which finds the service stopped.
    service::ServiceControl(state.settings.localSettingsPath,
                            state.programFolder() + QStringLiteral("tavosvc"))
        .Start();
}

} // namespace

bool CheckDataDirectory(AppState& state, const SetupRunner& runSetup)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        state.dialogs.ShowError(nullptr, state.Text(Text::DatabaseDriverMissingCaption),
                                state.Text(Text::DatabaseDriverMissing));
        return false;
    }
    if (!DataFormatUsable(state)) {
        state.dialogs.ShowError(nullptr, kIncompatibleVersionCaption, kIncompatibleVersionText);
        return false;
    }
    UseDataFolderAsWorkingFolder(state);
    if (!state.settings.databaseLink.isEmpty())
        state.OpenDatabase(); // its failure shows its own box, and the setup follows
    if (state.Configured())
        return true;
    return runSetup && runSetup(state) && state.Configured();
}

int RunMainProgram(const StartParts& parts, widgets::Dialogs& dialogs)
{
    widgets::SingleInstance instance(DocumentsFolder(), QStringLiteral("tavo"));
    if (!instance.Claim())
        return 0; // the running copy shows itself
    widgets::UseIconTheme();
    QApplication::setWindowIcon(widgets::LogoIcon());

    storage::ProgramSettings settings(LocalSettingsPath());
    settings.LoadConfig();
    settings.programFolder = parts.programFolder.isEmpty() ? ProgramFolder() : parts.programFolder;
    storage::LanguageTexts& texts = storage::LanguageStrings();
    if (!widgets::LoadStartLanguage(texts, settings.programFolder, settings.language,
                                    settings.localSettingsPath, dialogs))
        return 0;

    AppState state(std::move(settings), texts, dialogs);
    Commands commands;
    state.commands = &commands;
    // The update information for the prompt after the window, and a first start's notice; both only
    // where an update host is set, each waiting a few seconds at most.
    RunStartRequests(state);
    if (!CheckDataDirectory(state, parts.runSetup))
        return 0;
    StartServiceQuietly(state);

    MainWindow window(state, parts.makeTabs);
    QObject::connect(&instance, &widgets::SingleInstance::showRequested, &window, &MainWindow::ShowUi);
    window.show();
    return QApplication::exec();
}

} // namespace calvetta::gui
