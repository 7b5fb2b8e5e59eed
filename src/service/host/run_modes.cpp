// The console reads keys without echo until the lower-case "x"; a console whose input has ended (a pipe,
// /dev/null) waits for a signal instead, so that the service can run under any starter.
#include "service/host/run_modes.h"

#include "service/host/console.h"

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace calvetta::service {

namespace {

// How long the console waits for the worker after "x": long enough for any mailing to reach its next stop
// check.
constexpr std::chrono::hours kConsoleStopWait{100};

constexpr char kCloseKey = 'x';

// Keys arrive one at a time and unseen while the console runs; the terminal is put back afterwards.
class RawKeys
{
public:
    RawKeys()
    {
        if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios raw = m_saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        m_changed = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~RawKeys()
    {
        if (m_changed)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
    }
    RawKeys(const RawKeys&) = delete;
    RawKeys& operator=(const RawKeys&) = delete;

private:
    termios m_saved{};
    bool m_changed = false;
};

// Waits for the close key or a signal; after the end of the input, for a signal alone.
StopKind WaitForCloseKeyOrSignal(StopSignals& signals)
{
    const RawKeys keys;
    bool inputLeft = true;
    for (;;) {
        if (inputLeft)
            PrintToConsole(QStringLiteral("Press 'x' (lower case) to close application\n"));
        pollfd waiting[] = {{signals.descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        ::poll(waiting, inputLeft ? 2 : 1, -1);
        if (const auto kind = signals.Take())
            return *kind;
        if (!inputLeft || waiting[1].revents == 0)
            continue;
        char key = 0;
        const ssize_t got = ::read(STDIN_FILENO, &key, 1);
        if (got <= 0)
            inputLeft = false;
        else if (key == kCloseKey)
            return StopKind::Stop;
    }
}

// Asks the worker to stop and waits for it. A worker that does not finish in time is abandoned: the
// process ends with it still running, without the destructors of what it may still be using.
int StopAndWait(ServiceHost& host, StopKind kind, std::chrono::milliseconds limit)
{
    host.RequestStop(kind);
    if (host.WaitUntilFinished(limit))
        return EXIT_SUCCESS;
    host.log().Log(QStringLiteral("<Worker did not finish within %1 seconds and is abandoned>")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    std::_Exit(EXIT_SUCCESS);
}

} // namespace

int RunInConsole(ServiceHost& host, ServiceJobs& jobs, StopSignals& signals)
{
    if (!host.Init() || !host.StartWorker(jobs))
        return kCannotRun;
    PrintToConsole(QStringLiteral("Application requested to run as a console app\n"));
    return StopAndWait(host, WaitForCloseKeyOrSignal(signals), kConsoleStopWait);
}

void LeaveTheTerminal()
{
    ::setsid();
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0)
        return;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(nothing, stream);
    ::close(nothing);
}

int RunAsService(ServiceHost& host, ServiceJobs& jobs, StopSignals& signals)
{
    if (!host.Init() || !host.StartWorker(jobs))
        return kCannotRun;
    return StopAndWait(host, signals.Wait(), kStopWait);
}

} // namespace calvetta::service
