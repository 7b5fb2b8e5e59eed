#include "gui/shell/service_commands.h"

#include "gui/shell/commands.h"
#include "gui/shell/stop_question.h"
#include "texts/tavo_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace calvetta::gui {

namespace {

const QString kServiceProgram = QStringLiteral("tavosvc");
const QString kStartSwitch = QStringLiteral("-start");
const QString kStopSwitch = QStringLiteral("-stop");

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
        RunElevated(m_state.mainWindow, kStartSwitch);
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

void ServiceCommands::StopService(QWidget* owner)
{
    service::ServiceControl control = Control();
    if (control.NeedsAdministrator()) {
        RunElevated(owner, kStopSwitch);
        m_stopSent = true;
        return;
    }
    if (control.Stop())
        m_stopSent = true;
}

std::optional<int> ServiceCommands::State()
{
    const QFileInfo folder(m_state.dataFolder());
    if (!m_state.dataFolder().isEmpty() && folder.exists() && !folder.isReadable())
        return std::nullopt;
    if (!Control().RunningProcess()) {
        m_stopSent = false;
        return ShownServiceState::Stopped;
    }
    return m_stopSent ? ShownServiceState::StopPending : ShownServiceState::Running;
}

service::ServiceControl ServiceCommands::Control() const
{
    return service::ServiceControl(m_state.settings.localSettingsPath,
                                   m_state.programFolder() + kServiceProgram);
}

void ServiceCommands::RunElevated(QWidget* owner, const QString& argument)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        m_state.dialogs.ShowError(owner, m_state.Text(Text::CannotControlServiceCaption),
                                  m_state.Text(Text::CannotControlService));
        return;
    }
    m_state.RunProgram(pkexec, {m_state.programFolder() + kServiceProgram, argument});
}

bool ServiceCommands::RefusedInClientMode()
{
    if (!m_state.settings.clientMode)
        return false;
    m_state.Log(m_state.Text(Text::ClientModeNoControl), m_state.Text(Text::ClientModeSource));
    return true;
}

} // namespace calvetta::gui
