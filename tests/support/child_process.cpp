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
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// The socket inodes of the loopback listeners on `port`, from the kernel's socket tables (IPv4 and IPv6).
std::vector<QByteArray> LoopbackListeners(quint16 port)
{
    const QByteArray wantedPort = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    std::vector<QByteArray> inodes;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile table(QString::fromLatin1(path));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        table.readLine(); // the column names
        while (!table.atEnd()) {
            const QList<QByteArray> fields = table.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields[3] != kListenState)
                continue;
            const QList<QByteArray> address = fields[1].split(':');
            if (address.size() != 2 || address[1] != wantedPort)
                continue;
            const QByteArray host = address[0];
            const bool loopback =
                host == "0100007F" || host == "00000000" || host == "00000000000000000000000001000000" ||
                host == "00000000000000000000000000000000" || host == "0000000000000000FFFF00000100007F";
            if (loopback)
                inodes.push_back(fields[9]);
        }
    }
    return inodes;
}

// The socket inodes that the processes of group `group` hold: the child and whatever it forked, since a
// server's master may bind its ports and hand them to workers.
std::vector<QByteArray> SocketsOfGroup(pid_t group)
{
    std::vector<QByteArray> inodes;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The name in parentheses may hold spaces: the fields are counted after its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 3 || fields[2].toInt() != group)
            continue;
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd :
             QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const QByteArray link = QFile::encodeName(fdFolder + QLatin1Char('/') + fd);
            const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
            const QByteArray text(target, length > 0 ? length : 0);
            if (text.startsWith("socket:[") && text.endsWith(']'))
                inodes.push_back(text.mid(8, text.size() - 9));
        }
    }
    return inodes;
}

// The range of ports for our servers, outside the kernel's range for outgoing connections, so that no client
// socket of a concurrent test takes a port between our check and the server's bind.
std::pair<int, int> ServerPortRange()
{
    constexpr int kLowest = 20000;
    constexpr int kMinimumWidth = 2000;
    int ephemeralLow = 32768;
    int ephemeralHigh = 60999;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        if (bounds.size() == 2) {
            ephemeralLow = bounds[0].toInt();
            ephemeralHigh = bounds[1].toInt();
        }
    }
    if (ephemeralLow - kLowest >= kMinimumWidth)
        return {kLowest, ephemeralLow - 1};
    if (65535 - ephemeralHigh >= kMinimumWidth)
        return {ephemeralHigh + 1, 65535};
    return {1024, 65535}; // the whole range is ephemeral: the bind check alone guards
}

// True when `port` can be bound on 127.0.0.1 now; the socket stays open in `sockets` so that the next
// port picked differs.
bool Reserve(quint16 port, std::vector<int>& sockets)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("cannot open a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    sockets.push_back(fd);
    return true;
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
    // A listener on one of the ports may be another program's, which took the port first: only the sockets
    // that our child and its descendants hold count, and a child that lost the port ends and says so.
    while (IsRunning() && std::chrono::steady_clock::now() < deadline) {
        const std::vector<QByteArray> ours = SocketsOfGroup(m_pid);
        const bool all = std::all_of(ports.begin(), ports.end(), [&](quint16 port) {
            const std::vector<QByteArray> listeners = LoopbackListeners(port);
            return std::any_of(listeners.begin(), listeners.end(), [&](const QByteArray& inode) {
                return std::find(ours.begin(), ours.end(), inode) != ours.end();
            });
        });
        if (all)
            return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

std::vector<quint16> FreeLoopbackPorts(int count)
{
    // All sockets stay bound until every port is known, so the ports differ.
    constexpr int kTriesPerPort = 1000;
    const auto [lowest, highest] = ServerPortRange();
    std::vector<int> sockets;
    std::vector<quint16> ports;
    for (int tries = 0; int(ports.size()) < count && tries < count * kTriesPerPort; ++tries) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(lowest, highest + 1));
        if (Reserve(port, sockets))
            ports.push_back(port);
    }
    for (const int fd : sockets)
        ::close(fd);
    if (int(ports.size()) < count)
        throw std::runtime_error("cannot find a free loopback port");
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
