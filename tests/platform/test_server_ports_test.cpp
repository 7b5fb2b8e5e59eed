// The fixtures' servers under load: a start counts only when our own server listens, and the ports they get
// are ones that no outgoing connection can take first.
#include "support/child_process.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>

namespace calvetta {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::FreeLoopbackPorts;
using testing::TempFolder;

// A listener of this test program, standing for another program that took the port first.
class ForeignListener
{
public:
    explicit ForeignListener(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_fd, 1) == 0;
    }
    ~ForeignListener() { ::close(m_fd); }
    bool bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

// A Python server that binds the port itself, or in a forked child as Dovecot's and PostgreSQL's masters
// hand work on, or that never binds and just waits.
QString Server(const char* how, quint16 port)
{
    const QString bind = QStringLiteral("s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, "
                                        "socket.SO_REUSEADDR, 1); s.bind(('127.0.0.1', %1)); s.listen()\n")
                             .arg(port);
    const QString script = QStringLiteral("import os, socket, time\n");
    if (qstrcmp(how, "itself") == 0)
        return script + bind + QStringLiteral("time.sleep(60)\n");
    if (qstrcmp(how, "forked") == 0)
        return script + QStringLiteral("if os.fork() == 0:\n") + QStringLiteral("    ") + bind +
               QStringLiteral("time.sleep(60)\n");
    return script + QStringLiteral("time.sleep(60)\n");
}

TEST(TestServerPorts, OnlyTheChildsOwnListenerCountsAsStarted)
{
    const QString python = testing::FindProgram(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is missing";
    const struct
    {
        const char* how;
        bool foreignFirst;
        bool started;
    } cases[] = {
        {"itself", false, true},
        {"forked", false, true},
        {"never", false, false},
        // Another program holds the port: its listener must not pass for ours.
        {"never", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.foreignFirst ? ", port taken" : ""));
        const TempFolder folder;
        const quint16 port = FreeLoopbackPorts(1).front();
        std::optional<ForeignListener> foreign;
        if (c.foreignFirst) {
            foreign.emplace(port);
            ASSERT_TRUE(foreign->bound());
        }
        ChildProcess server({python, QStringLiteral("-c"), Server(c.how, port)},
                            folder.Path(QStringLiteral("server.out")));
        EXPECT_EQ(server.WaitUntilListening({port}, c.started ? 20s : 1s), c.started)
            << testing::ReadBytes(folder.Path(QStringLiteral("server.out"))).toStdString();
    }
}

TEST(TestServerPorts, PortsAreDistinctAndOutsideTheRangeForOutgoingConnections)
{
    QFile rangeFile(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    ASSERT_TRUE(rangeFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> range = rangeFile.readAll().simplified().split(' ');
    ASSERT_EQ(range.size(), 2);
    const std::vector<quint16> ports = FreeLoopbackPorts(12);
    EXPECT_EQ(std::set<quint16>(ports.begin(), ports.end()).size(), ports.size());
    for (const quint16 port : ports)
        EXPECT_TRUE(port < range[0].toInt() || port > range[1].toInt()) << port;
}

} // namespace
} // namespace calvetta
