// The signals that stop the service: SIGUSR1 is the stop control; SIGTERM and SIGINT mean that the machine
// is going down. They are blocked in every thread and read from a descriptor, so that no handler ever runs
// in the middle of the work and the console can wait for a key and a signal at once.
#pragma once

#include "service/host/service_events.h"

#include <optional>

namespace calvetta::service {

class StopSignals
{
public:
    // Must come before any thread is started, so that every thread inherits the blocked signals.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // For poll(): readable when a signal waits.
    int descriptor() const { return m_descriptor; }

    // The stop that the waiting signal asks for; nullopt when none waits.
    std::optional<StopKind> Take();

    // Blocks until a signal comes.
    StopKind Wait();

private:
    int m_descriptor = -1;
};

} // namespace calvetta::service
