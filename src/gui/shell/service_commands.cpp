#include "gui/shell/service_commands.h"

#include "gui/shell/commands.h"
#include "gui/shell/stop_question.h"
#include "platform/service_manager/service_identity.h"
#include "platform/service_manager/systemd_unit.h"
#include "texts/tavo_texts.h"

#include <QFileInfo>

namespace calvetta::gui {

namespace {

const QString kServiceProgram = QStringLiteral("tavosvc");

} // namespace

ServiceCommands::ServiceCommands(AppState& state) : m_state(state)
{
    state.commands->Handle(Command::StartService, [this] { Start(); });
    state.commands->Handle(Command::StopService, [this] { Stop(); });
}

void ServiceCommands::Start()
{
    if (RefusedInClientMode())
        return;
    service::ServiceControl control = Control();
    if (control.NeedsAdministrator())
        ControlAsAdministrator(m_state.mainWindow, setup::ServiceVerb::Start);
    else
        control.Start();
}

void ServiceCommands::Stop()
{
    if (RefusedInClientMode())
        return;
    if (StopNeedsQuestion(m_state)) {
        const AppState::PollPause pause(m_state);
        if (!StopQuestion::Ask(m_state, m_state.mainWindow))
            return;
    }
    StopService(m_state.mainWindow);
}

// Only a stop that reached the service shows as pending: a refused prompt has done nothing.
void ServiceCommands::StopService(QWidget* owner)
{
    service::ServiceControl control = Control();
    const bool delivered = control.NeedsAdministrator()
                               ? ControlAsAdministrator(owner, setup::ServiceVerb::Stop)
                               : control.Stop();
    if (delivered)
        m_stopDelivered.start();
}

std::optional<int> ServiceCommands::State()
{
    const QFileInfo folder(m_state.dataFolder());
    if (!m_state.dataFolder().isEmpty() && folder.exists() && !folder.isReadable())
        return std::nullopt;
    if (!Control().RunningProcess()) {
        m_stopDelivered.invalidate();
        return ShownServiceState::Stopped;
    }
    // A service that outlives its stop's patience did not take the stop: it runs on.
    if (m_stopDelivered.isValid() && m_stopDelivered.elapsed() >= service::kStopPatience.count())
        m_stopDelivered.invalidate();
    return m_stopDelivered.isValid() ? ShownServiceState::StopPending : ShownServiceState::Running;
}

service::ServiceControl ServiceCommands::Control() const
{
    return service::ServiceControl(m_state.settings.localSettingsPath,
                                   m_state.programFolder() + kServiceProgram);
}

bool ServiceCommands::ControlAsAdministrator(QWidget* owner, setup::ServiceVerb verb)
{
    return ThroughServiceManager(verb) || ThroughHelper(owner, verb);
}

bool ServiceCommands::ThroughServiceManager(setup::ServiceVerb verb)
{
    using service::UnitScope;
    if (Control().InstalledScope() != UnitScope::System || !service::SystemdRuns(UnitScope::System))
        return false;
    // Without the rule systemctl fails at once rather than ask; a stop returns once it is handed over,
    // not after the service's mailing has come to its end.
    QStringList arguments = {QStringLiteral("--no-ask-password")};
    if (verb == setup::ServiceVerb::Stop)
        arguments << QStringLiteral("--no-block");
    arguments << (verb == setup::ServiceVerb::Start ? QStringLiteral("start") : QStringLiteral("stop"))
              << service::kUnitName;
    return !service::Systemctl(UnitScope::System, arguments);
}

bool ServiceCommands::ThroughHelper(QWidget* owner, setup::ServiceVerb verb)
{
    const setup::ElevatedResult result =
        setup::RunElevated(m_state.programFolder() + QLatin1String(setup::kHelperProgram),
                           setup::ControlArguments(verb, setup::HelperDocumentsFolder()));
    switch (result.outcome) {
    case setup::Elevation::Done:
        return true;
    case setup::Elevation::NoPkexec:
        m_state.dialogs.ShowError(owner, m_state.Text(Text::CannotControlServiceCaption),
                                  m_state.Text(Text::CannotControlService));
        break;
    case setup::Elevation::Failed:
        m_state.dialogs.ShowError(owner, m_state.Text(Text::CannotControlServiceCaption), result.reason);
        break;
    case setup::Elevation::Refused:
        m_state.dialogs.ShowError(owner, m_state.Text(Text::CannotControlServiceCaption),
                                  m_state.Text(Text::ServiceControlRefused));
        break;
    }
    return false;
}

bool ServiceCommands::RefusedInClientMode()
{
    if (!m_state.settings.clientMode)
        return false;
    m_state.Log(m_state.Text(Text::ClientModeNoControl), m_state.Text(Text::ClientModeSource));
    return true;
}

} // namespace calvetta::gui
