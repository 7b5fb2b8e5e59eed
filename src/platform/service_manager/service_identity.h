// What every program knows of the service: its name, how it tells that it was started as the service,
// where its lock file lies, and how long a stop may take.
#pragma once

#include <chrono>

#include <QString>

namespace calvetta::service {

inline constexpr char kServiceName[] = "Calvetta";

// The environment variable that says the program was started as the service, and by what: the unit
// gives "systemd", "-start" gives "detached".
inline constexpr char kServiceMarker[] = "CALVETTA_SERVICE";
inline constexpr char kStartedBySystemd[] = "systemd";
inline constexpr char kStartedDetached[] = "detached";

// How long a stop control waits for the worker before the service ends without it.
inline constexpr std::chrono::milliseconds kStopWait{600'000};
// How long whoever stops the service waits for its process to end before calling the stop failed.
inline constexpr std::chrono::milliseconds kStopPatience = kStopWait + std::chrono::seconds(10);

// The lock file that the running service holds in its data folder: it names the service's process, and
// while it is held no second service works on the same folder.
inline QString ServiceLockPath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("tavosvc.lock");
}

} // namespace calvetta::service
