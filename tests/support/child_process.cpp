#include "support/child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

extern char** environ;

namespace calvetta::testing {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr char kListenState[] = "0A";

// The argument or environment vector that execve wants, built before fork: the child may only call
// functions that are safe after fork in a program with threads.
class CStrings
{
public:
    explicit CStrings(const QStringList& texts)
    {
        for (const QString& text : texts)
            m_storage.push_back(text.toLocal8Bit());
        for (QByteArray& text : m_storage)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char** data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

QStringList OurEnvironment()
{
    QStringList environment;
    for (char** entry = environ; *entry; ++entry)
        environment.append(QString::fromLocal8Bit(*entry));
    return environment;
}

// The loopback ports that are in the listening state, from the kernel's socket table.
std::vector<quint16> ListeningLoopbackPorts()
{
    std::vector<quint16> ports;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    table.readLine(); // the column names
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 4 || fields[3] != kListenState)
            continue;
        const QList<QByteArray> address = fields[1].split(':');
        if (address.size() == 2 && (address[0] == "0100007F" || address[0] == "00000000"))
            ports.push_back(static_cast<quint16>(address[1].toUInt(nullptr, 16)));
    }
    return ports;
}

} // namespace

ChildProcess::ChildProcess(const QStringList& arguments, const QString& outputFile,
                           const QStringList& extraEnvironment)
{
    CStrings argv(arguments);
    CStrings envp(OurEnvironment() + extraEnvironment);
    const QByteArray program = arguments.value(0).toLocal8Bit();
    const int output =
        ::open(QFile::encodeName(outputFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (output < 0)
        throw std::runtime_error("cannot write " + outputFile.toStdString());
    const pid_t parent = ::getpid();

    m_pid = ::fork();
    if (m_pid == 0) {
        // Its own process group, so that stopping it reaches every process it forks; and it dies with
        // us, so that a crashed test program leaves no server behind.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::execve(program.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output);
    if (m_pid < 0)
        throw std::runtime_error("cannot start " + program.toStdString());
}

ChildProcess::~ChildProcess()
{
    // Killed outright with everything it started: its state lives in a temporary folder that goes with
    // it, and Dovecot takes nearly two seconds to stop politely.
    ::kill(-m_pid, SIGKILL);
    if (!m_ended)
        ::waitpid(m_pid, nullptr, 0);
}

bool ChildProcess::IsRunning()
{
    if (!m_ended && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        m_ended = true;
    return !m_ended;
}

bool ChildProcess::WaitUntilListening(const std::vector<quint16>& ports, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (IsRunning() && std::chrono::steady_clock::now() < deadline) {
        const std::vector<quint16> listening = ListeningLoopbackPorts();
        const bool all = std::all_of(ports.begin(), ports.end(), [&](quint16 port) {
            return std::find(listening.begin(), listening.end(), port) != listening.end();
        });
        if (all)
            return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

std::vector<quint16> FreeLoopbackPorts(int count)
{
    // All sockets stay bound until every port is known, so the kernel hands out different ones.
    std::vector<int> sockets;
    std::vector<quint16> ports;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot find a free loopback port");
        sockets.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (const int fd : sockets)
        ::close(fd);
    return ports;
}

QString FindProgram(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

std::vector<pid_t> ProcessesOnFolder(const char* name, const QString& folder)
{
    const QByteArray prefix = QByteArray(name) + '=';
    const QString wanted = QDir::cleanPath(folder);
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == ::getpid())
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& variable : environment.readAll().split('\0'))
            if (variable.startsWith(prefix) &&
                QDir::cleanPath(QFile::decodeName(variable.mid(prefix.size()))) == wanted) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

bool EndProcessesOnFolder(const char* name, const QString& folder, std::chrono::milliseconds patience)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        for (const pid_t pid : ProcessesOnFolder(name, folder))
            ::kill(pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!ProcessesOnFolder(name, folder).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ProcessesOnFolder(name, folder).empty())
            return true;
    }
    return false;
}

} // namespace calvetta::testing
