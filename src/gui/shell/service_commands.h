// Starting and stopping the service from the main program, and its state for the poll: the lock file
// that the running service holds says whether it runs, and a stop sent here shows as pending until the
// service has ended. A service this account may not control (a system unit, or one of another account)
// is started and stopped through pkexec and the service program's own "-start" and "-stop".
#pragma once

#include "gui/shell/app_state.h"
#include "platform/service_manager/service_control.h"

#include <optional>

namespace calvetta::gui {

class ServiceCommands
{
public:
    // Handles the start and stop commands.
    explicit ServiceCommands(AppState& state);

    // The start command: nothing but a log line in client mode; the poll shows the outcome.
    void Start();
    // The stop command: asks first unless ASKSTOP is 0.
    void Stop();
    // The stop without question or client-mode test, for an update that must end the service.
    void StopService(QWidget* owner);

    // For the poll: Stopped, Running or StopPending; nullopt when the data folder cannot be read here.
    std::optional<int> State();

private:
    service::ServiceControl Control() const;
    // pkexec <program folder>tavosvc <argument>; the box of text 378 when there is no pkexec.
    void RunElevated(QWidget* owner, const QString& argument);
    bool RefusedInClientMode();

    AppState& m_state;
    bool m_stopSent = false;
};

} // namespace calvetta::gui
