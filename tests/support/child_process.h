// The server programs that the test fixtures start: a child process that dies with the test program, and
// the free loopback ports it listens on.
#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvetta::testing {

class ChildProcess
{
public:
    // Starts `arguments` (the program first) with its standard output and error going to `outputFile`, and
    // `extraEnvironment` ("NAME=value") added to ours. Throws when the program cannot be started.
    ChildProcess(const QStringList& arguments, const QString& outputFile,
                 const QStringList& extraEnvironment = {});
    // Kills the program and whatever it started.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsRunning();
    pid_t pid() const { return m_pid; }
    // True once the program (or a process it forked) listens on every port on loopback; a listener of another
    // program on one of them does not count. False when the program ended first or the time ran out.
    bool WaitUntilListening(const std::vector<quint16>& ports, std::chrono::milliseconds limit);

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

// Ports that are free on 127.0.0.1 at the time of the call, all different, picked at random outside the range
// that the kernel gives outgoing connections, so that a client socket cannot take one before the server
// binds.
std::vector<quint16> FreeLoopbackPorts(int count);

// The full path of a program in $PATH, /usr/sbin or /usr/lib, or empty.
QString FindProgram(const QString& name);

// The processes, this one aside, whose environment sets `name` to the folder `folder`: the programs that a
// test started on a folder of its own, the detached ones included, which no parent waits for.
std::vector<pid_t> ProcessesOnFolder(const char* name, const QString& folder);
// Ends those processes: SIGTERM, then SIGKILL for any still there after `patience`. True when none is left.
bool EndProcessesOnFolder(const char* name, const QString& folder,
                          std::chrono::milliseconds patience = std::chrono::seconds(10));

} // namespace calvetta::testing
