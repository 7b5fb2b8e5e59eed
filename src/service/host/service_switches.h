// The switches of the service program that install, remove, start and stop the service.
#pragma once

namespace calvetta::service {

void InstallService();
void RemoveService();
void StartService();
void StopService();

} // namespace calvetta::service
