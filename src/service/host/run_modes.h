// The two ways the service runs: in a console, where the lower-case "x" key ends it, and as a service,
// started by the service manager or detached by "-start", where only a signal ends it. In both, the stop
// control (SIGUSR1) stops it and SIGTERM or SIGINT end it as the machine goes down.
#pragma once

#include "platform/service_manager/service_identity.h"
#include "service/host/service_host.h"
#include "service/host/service_jobs.h"
#include "service/host/stop_signals.h"

namespace calvetta::service {

// The exit code of a service that could not run: no data folder, another service on it, no worker.
inline constexpr int kCannotRun = 1;

// A service started by "-start" leaves the starter's terminal and session before it prints anything, so that
// closing them neither ends it nor breaks its output.
void LeaveTheTerminal();

int RunInConsole(ServiceHost& host, ServiceJobs& jobs, StopSignals& signals);
int RunAsService(ServiceHost& host, ServiceJobs& jobs, StopSignals& signals);

} // namespace calvetta::service
