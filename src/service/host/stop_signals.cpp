#include "service/host/stop_signals.h"

#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace calvetta::service {

namespace {

sigset_t StopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

StopSignals::StopSignals()
{
    const sigset_t set = StopSignalSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        throw std::runtime_error("cannot block the stop signals");
    m_descriptor = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_descriptor < 0)
        throw std::runtime_error("cannot read the stop signals");
}

StopSignals::~StopSignals()
{
    ::close(m_descriptor);
}

std::optional<StopKind> StopSignals::Take()
{
    signalfd_siginfo info{};
    if (::read(m_descriptor, &info, sizeof info) != sizeof info)
        return std::nullopt;
    return info.ssi_signo == SIGUSR1 ? StopKind::Stop : StopKind::Shutdown;
}

StopKind StopSignals::Wait()
{
    for (;;) {
        if (const auto kind = Take())
            return *kind;
        pollfd waiting{m_descriptor, POLLIN, 0};
        ::poll(&waiting, 1, -1);
    }
}

} // namespace calvetta::service
