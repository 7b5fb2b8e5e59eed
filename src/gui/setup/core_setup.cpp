// The core setup's passes. Each step that can fail tells the user why and leads back to the wizard;
// what a failed pass made (folders, files, a new database file, the service) stays for the next one,
// which finds it and keeps it.
#include "gui/setup/core_setup.h"

#include "gui/setup/data_folder.h"
#include "gui/setup/database_link.h"
#include "gui/setup/service_installation.h"
#include "gui/setup/setup_wizard.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/recordsets.h"
#include "texts/tavo_texts.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <QDir>
#include <QWidget>

namespace calvetta::gui {

namespace setup {

namespace {

const QString kTavo = QStringLiteral("TAVO");
const QString kDataFormat = QStringLiteral("110");
// The service installation's box has this caption in every language.
const QString kServiceInstallation = QStringLiteral("Service Installation");

QString ServiceProgram(const AppState& state)
{
    return state.programFolder() + QStringLiteral("tavosvc");
}

ServicePlan PlanOf(const SetupChoices& choices)
{
    ServicePlan plan;
    plan.install = choices.serviceStart != SetupChoices::ServiceStart::ClientMode &&
                   choices.account != SetupChoices::Account::None;
    plan.startType = choices.serviceStart == SetupChoices::ServiceStart::WithComputer
                         ? service::StartType::Automatic
                         : service::StartType::OnDemand;
    if (choices.account == SetupChoices::Account::Other)
        plan.account = choices.accountName.trimmed();
    return plan;
}

// Why the account cannot run the service, in the user's language.
QString AccountRefusalText(const AppState& state, const service::AccessProblem& problem,
                           const QString& account)
{
    using service::AccessRefusal;
    switch (problem.refusal) {
    case AccessRefusal::None:
    case AccessRefusal::NoSuchAccount: // the service manager's own wording
        break;
    case AccessRefusal::NoDataFolder:
        return state.texts.Format(Text::ServiceAccountNoDataFolder, {account});
    case AccessRefusal::CannotEnter:
        return state.texts.Format(Text::ServiceAccountCannotEnter, {account, problem.path});
    case AccessRefusal::Missing:
        return state.texts.Format(Text::ServiceAccountPathMissing, {problem.path});
    case AccessRefusal::CannotRead:
        return state.texts.Format(Text::ServiceAccountCannotRead, {account, problem.path});
    case AccessRefusal::CannotWrite:
        return state.texts.Format(Text::ServiceAccountCannotWrite, {account, problem.path});
    }
    return service::DescribeAccess(problem, account);
}

// Why the installation failed, in the user's language where the reason is the account's.
QString ReplacedService(const AppState& state, service::ServiceControl& control, const ServicePlan& plan,
                        const QString& dataFolder)
{
    const service::ControlResult installed = ReplaceService(control, plan, dataFolder);
    if (installed.refusal)
        return AccountRefusalText(state, installed.refusal, plan.account);
    return installed.reason;
}

// The steps that need root go to the helper through pkexec, which writes nothing of this account's: the
// record of a system unit that root installed is written here, and a user unit that replaces a system
// unit is then installed here, with no rights asked for.
QString InstallService(AppState& state, const ServicePlan& plan)
{
    service::ServiceControl control(state.settings.localSettingsPath, ServiceProgram(state));
    const QString dataFolder = state.dataFolder();
    if (!NeedsRoot(control, plan))
        return ReplacedService(state, control, plan, dataFolder);

    const bool forOther = plan.install && IsOtherAccount(plan.account);
    // Root removes only the units it places itself: a user unit of this account goes here, first.
    if (control.InstalledScope() == service::UnitScope::User)
        RemoveService(control);
    // Root cannot judge this account's folders without reading them, so the account's reach is checked here.
    if (forOther)
        if (const auto problem = control.AccountRefusal(plan.account, dataFolder))
            return AccountRefusalText(state, problem, plan.account);
    ServicePlan elevatedPlan = plan;
    elevatedPlan.install = forOther; // otherwise root only removes the system unit
    const ElevatedResult elevated = RunElevated(state.programFolder() + QLatin1String(kHelperProgram),
                                                HelperArguments(elevatedPlan, HelperDocumentsFolder()));
    switch (elevated.outcome) {
    case Elevation::NoPkexec:
        return state.texts[Text::NoPkexec];
    case Elevation::Refused:
        return state.texts[Text::ElevationRefused];
    case Elevation::Failed:
        return elevated.reason.isEmpty() ? QStringLiteral("Service could not be installed.")
                                         : elevated.reason;
    case Elevation::Done:
        break;
    }
    control.Forget(); // the record of the system unit that root removed
    if (!forOther)
        return ReplacedService(state, control, plan, dataFolder);
    if (!control.Record(plan.startType, plan.account, service::UnitScope::System))
        return QStringLiteral("the installation cannot be recorded in %1")
            .arg(state.settings.localSettingsPath);
    return {};
}

bool LinkTheDatabase(AppState& state, const SetupChoices& choices)
{
    const DatabaseLink link = LinkDatabase(choices.connectString, state.dataFolder());
    if (link.accessFile)
        state.ShowError(state.texts[Text::DatabaseHeading],
                        state.texts.Format(Text::AccessFileRefused, {link.file}));
    else if (!link.refusal.isEmpty())
        state.ShowError(state.texts[Text::DatabaseHeading],
                        state.texts.Format(Text::DatabaseNotCreated, {link.file, link.refusal}));
    state.settings.databaseLink = link.link;
    return !link.link.isEmpty();
}

// The shared settings file of a data folder belongs to that folder, and every machine that shares the
// folder reads it: saving writes back what it holds, never what this program held for its old folder.
// False, with the files that lost a setting in `failed`, when a settings file cannot be written.
bool SaveSettings(AppState& state, QStringList& failed)
{
    storage::ProgramSettings& settings = state.settings;
    if (!Profile(settings.localSettingsPath).Write(kTavo, QStringLiteral("DATADIR"), settings.dataFolder)) {
        failed << settings.localSettingsPath;
        return false;
    }
    storage::ProgramSettings fresh(settings.localSettingsPath);
    fresh.LoadConfig();
    fresh.programFolder = settings.programFolder;
    fresh.databaseLink = settings.databaseLink;
    fresh.clientMode = settings.clientMode;
    fresh.language = settings.language;
    fresh.columnWidths = settings.columnWidths;
    settings = std::move(fresh);
    return settings.SaveConfig(&failed);
}

// Saves the settings, opens the database and gives it the tables that it lacks; the tabs then show it.
bool OpenTheDatabase(AppState& state)
{
    // A setup that the next start cannot read is not done: the wizard comes again.
    if (QStringList failed; !SaveSettings(state, failed)) {
        state.ShowError(kProductName, state.texts.Format(Text::SetupNotSaved, {failed.join(u", ")}));
        return false;
    }
    state.CloseDatabase();
    if (!state.OpenDatabase())
        return false;
    db::Connection& database = *state.database();
    try {
        storage::CreateFixedTables(database); // a table that exists already stays as it is
    } catch (const db::DatabaseError&) {
        // What could not be made shows when the lists table is read below.
    }
    if (state.mainWindow) {
        const AppState::PollPause pause(state);
        for (const View view : {View::Drafts, View::Lists, View::Tasks, View::Reports, View::Clients})
            state.Refresh(view);
    }
    storage::ALISTDB lists(database);
    if (!lists.OpenTable()) {
        state.ShowError(state.texts[Text::ListsTableUnreadableCaption],
                        state.texts[Text::ListsTableUnreadable]);
        return false;
    }
    return true;
}

} // namespace

SetupChoices DefaultChoices(const AppState& state)
{
    SetupChoices choices;
    choices.dataFolder = DefaultDataFolder(state.dataFolder(), DocumentsFolder());
    return choices;
}

QString PassConnectString(const SetupChoices& choices)
{
    const QString folder = NormalisedDataFolder(choices.dataFolder);
    return FileConnectString(OfferedKind(folder), folder);
}

bool CarryOutSetup(AppState& state, const SetupChoices& choices)
{
    auto& settings = state.settings;
    settings.dataFolder = NormalisedDataFolder(choices.dataFolder);
    settings.sharedSettingsPath = settings.dataFolder + QLatin1String(storage::kSharedSettingsFile);
    PrepareDataFolder(DocumentsFolder(), settings.dataFolder, settings.programFolder);
    Profile local(settings.localSettingsPath);
    local.Write(kTavo, QStringLiteral("VERSIONCOMP"), kDataFormat);

    if (!QDir::setCurrent(settings.dataFolder)) {
        state.ShowError(
            state.texts[Text::DataFolderHeading],
            state.texts.Format(Text::DataFolderUnusable,
                               {settings.dataFolder, QString::fromLocal8Bit(std::strerror(errno))}));
        settings.dataFolder.clear();
        return false;
    }
    if (!LinkTheDatabase(state, choices))
        return false;

    const ServicePlan plan = PlanOf(choices);
    if (const QString failure = InstallService(state, plan); !failure.isEmpty()) {
        state.ShowError(kServiceInstallation, failure);
        return false;
    }
    const bool clientMode = choices.serviceStart == SetupChoices::ServiceStart::ClientMode;
    local.Write(kTavo, QStringLiteral("CLIENTMODE"), clientMode ? QStringLiteral("1") : QStringLiteral("0"));
    settings.clientMode = clientMode;

    if (!OpenTheDatabase(state))
        return false;
    // The service runs from the end of the setup on, as it will after every start of the program. One
    // that needs administrator rights was started by the helper that installed it: started from here,
    // it would run as this account.
    service::ServiceControl control(settings.localSettingsPath, ServiceProgram(state));
    if (!clientMode && !control.NeedsAdministrator())
        control.Start();
    return true;
}

} // namespace setup

bool RunCoreSetup(AppState& state)
{
    setup::SetupChoices choices = setup::DefaultChoices(state);
    const bool configured = state.Configured();
    setup::SetupWizard wizard(state, choices, state.mainWindow);
    // On a configured machine the main window waits while the setup changes what it shows.
    QWidget* disabled = configured && state.mainWindow ? state.mainWindow : nullptr;
    for (;;) {
        // The wizard is the main window's child: it would be disabled with it.
        if (disabled)
            disabled->setEnabled(true);
        choices.connectString = setup::PassConnectString(choices);
        if (wizard.exec() != QDialog::Accepted)
            break;
        if (disabled)
            disabled->setEnabled(false);
        if (setup::CarryOutSetup(state, choices))
            break;
    }
    if (disabled)
        disabled->setEnabled(true);
    return state.Configured();
}

} // namespace calvetta::gui
