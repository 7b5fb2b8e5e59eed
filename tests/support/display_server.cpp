#include "support/display_server.h"

#include "support/child_process.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvetta::testing {

namespace {

constexpr int kFirstDisplay = 60;
constexpr int kLastDisplay = 160;
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(20);

struct Running
{
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<ChildProcess> windowManager;
    QString display;
};

Running& TheDisplay()
{
    static Running running;
    return running;
}

QString SocketOf(int number)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
}

// A display is taken while its lock names a live X server. A test program that was killed leaves its lock
// and socket behind; they are removed here, as the X server asks, since it does not always clear them.
bool DisplayInUse(int number)
{
    const QString lockPath = QStringLiteral("/tmp/.X%1-lock").arg(number);
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return QFileInfo::exists(SocketOf(number));
    // The number may since belong to another process, or to a thread: only an X server counts.
    const QByteArray server = lock.readAll().trimmed();
    QFile name(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(server)));
    if (!server.isEmpty() && name.open(QIODevice::ReadOnly) && name.readAll().startsWith('X'))
        return true;
    lock.close();
    return !QFile::remove(lockPath) ||
           (QFileInfo::exists(SocketOf(number)) && !QFile::remove(SocketOf(number)));
}

// Whether the display's lock names this server: two test programs may start a server on the same number
// at once, and the one that lost sees the winner's socket for a moment before its own server gives up.
bool LockedBy(int number, pid_t server)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    return lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == server;
}

template <class Condition> bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

} // namespace

void DisplayServer::StartForThisProcess()
{
    Running& running = TheDisplay();
    if (running.server)
        return;
    const QString xvfb = FindProgram(QStringLiteral("Xvfb"));
    const QString openbox = FindProgram(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        throw std::runtime_error("the window tests need Xvfb and openbox");
    // Each account writes its own logs: a test that runs part of itself as another account must not meet
    // a log the first account left behind.
    const QString logStem = QStringLiteral("%1/calvetta-%2-").arg(QDir::tempPath()).arg(::getuid());
    for (int number = kFirstDisplay; number <= kLastDisplay; ++number) {
        if (DisplayInUse(number))
            continue;
        const QString display = QStringLiteral(":%1").arg(number);
        auto server = std::make_unique<ChildProcess>(
            QStringList{xvfb, display, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset")},
            logStem + QStringLiteral("xvfb-%1.log").arg(number));
        const auto ours = [&] {
            return QFileInfo::exists(SocketOf(number)) && LockedBy(number, server->pid());
        };
        if (!WaitFor([&] { return ours() || !server->IsRunning(); }) || !server->IsRunning())
            continue; // another program took the number first
        qputenv("DISPLAY", display.toLocal8Bit());
        running.windowManager =
            std::make_unique<ChildProcess>(QStringList{openbox, QStringLiteral("--sm-disable")},
                                           logStem + QStringLiteral("openbox-%1.log").arg(number),
                                           QStringList{QStringLiteral("DISPLAY=") + display});
        running.server = std::move(server);
        running.display = display;
        // openbox is ready when it has taken the screen; a short wait is enough for its start.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return;
    }
    throw std::runtime_error("no free X display number for the window tests");
}

QString DisplayServer::Display()
{
    return TheDisplay().display;
}

} // namespace calvetta::testing
