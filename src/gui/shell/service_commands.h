// Starting and stopping the service from the main program, and its state for the poll: the lock file
// that the running service holds says whether it runs, and a stop delivered here shows as pending until the
// service has ended or has had its time to end. A service this account may not control goes, where a
// system unit runs under systemd, to the service manager, whose polkit rule lets every user start and stop
// it; elsewhere, or without the rule, through pkexec to the helper tavosvcsetup with this account's
// documents folder, so that it controls the system unit installed for this user's settings.
#pragma once

#include "gui/setup/service_installation.h"
#include "gui/shell/app_state.h"
#include "platform/service_manager/service_control.h"

#include <optional>

#include <QElapsedTimer>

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
    // For a service this account may not control: true when the service manager or the helper took it.
    bool ControlAsAdministrator(QWidget* owner, setup::ServiceVerb verb);
    // systemctl start|stop for a system unit under systemd, asking no password: what the polkit rule allows.
    bool ThroughServiceManager(setup::ServiceVerb verb);
    // pkexec <program folder>tavosvcsetup start|stop <documents folder>; the box of text 378 when there
    // is no pkexec, the helper's reason when it failed or is missing, and of text 4960 when the rights
    // were not given.
    bool ThroughHelper(QWidget* owner, setup::ServiceVerb verb);
    bool RefusedInClientMode();

    AppState& m_state;
    QElapsedTimer m_stopDelivered; // invalid while no stop is pending
};

} // namespace calvetta::gui
