// Each direction of a connection is a pipe of two threads: the reader takes bytes the moment they come
// and stamps them, the writer hands each chunk on once its time has come. So the line never waits for
// the other side before it reads on, and a client that streams is not slowed by more than the delay.
#include "throughput/delay_line.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace calvetta::bench {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
// Setting up a TCP connection over the line costs what it costs on a real one: the client's SYN and the
// server's answer, then the client's ACK before the server takes the connection and greets.
constexpr int kOneWayTripsBeforeAccept = 3;

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Small writes such as a reply line must leave at once, as they would from the far end.
void SendAtOnce(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool WriteAll(int socket, const std::vector<char>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// One direction of a connection. An empty chunk is the end of the stream, passed on as a half close.
class Pipe
{
public:
    Pipe(int from, int to, std::chrono::microseconds delay) : m_from(from), m_to(to), m_delay(delay)
    {
        m_reader = std::thread([this] { Read(); });
        m_writer = std::thread([this] { Write(); });
    }

    ~Pipe()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_ready.notify_all();
        ::shutdown(m_from, SHUT_RD);
        m_reader.join();
        m_writer.join();
    }

    bool Done() const { return m_done; }

private:
    struct Chunk
    {
        SteadyClock::time_point due;
        std::vector<char> bytes;
    };

    void Read()
    {
        for (;;) {
            std::vector<char> bytes(kChunkBytes);
            const ssize_t n = ::recv(m_from, bytes.data(), bytes.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            {
                const std::lock_guard lock(m_mutex);
                m_queue.push_back({SteadyClock::now() + m_delay, std::move(bytes)});
            }
            m_ready.notify_all();
            if (n <= 0)
                return;
        }
    }

    void Write()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return m_stopped || !m_queue.empty(); });
            if (m_stopped || m_ready.wait_until(lock, m_queue.front().due, [this] { return m_stopped; }))
                break;
            Chunk chunk = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            if (chunk.bytes.empty()) {
                ::shutdown(m_to, SHUT_WR);
                break;
            }
            if (!WriteAll(m_to, chunk.bytes))
                break;
            lock.lock();
        }
        m_done = true;
    }

    const int m_from, m_to;
    const std::chrono::microseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Chunk> m_queue;
    bool m_stopped = false;
    std::atomic<bool> m_done{false};
    std::thread m_reader, m_writer;
};

} // namespace

class DelayLine::Connection
{
public:
    Connection(int client, int server, std::chrono::microseconds delay)
        : m_client(client), m_server(server), m_up(std::make_unique<Pipe>(client, server, delay)),
          m_down(std::make_unique<Pipe>(server, client, delay))
    {}

    ~Connection()
    {
        ::shutdown(m_client, SHUT_RDWR);
        ::shutdown(m_server, SHUT_RDWR);
        m_up.reset();
        m_down.reset();
        ::close(m_client);
        ::close(m_server);
    }

    bool Done() const { return m_up->Done() && m_down->Done(); }

private:
    const int m_client, m_server;
    std::unique_ptr<Pipe> m_up, m_down;
};

DelayLine::DelayLine(quint16 serverPort, std::chrono::microseconds oneWay)
    : m_serverPort(serverPort), m_oneWay(oneWay)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the delay line cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

DelayLine::~DelayLine()
{
    m_closing = true;
    ::shutdown(m_listener, SHUT_RDWR); // wakes the acceptor
    m_acceptor.join();
    ::close(m_listener);
    m_connections.clear();
}

// Connections are set up one after another; the clients measured here open one at a time.
void DelayLine::Accept()
{
    while (!m_closing) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        std::this_thread::sleep_for(kOneWayTripsBeforeAccept * m_oneWay);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(m_serverPort);
        if (server < 0 ||
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        SendAtOnce(client);
        SendAtOnce(server);
        std::erase_if(m_connections, [](const auto& connection) { return connection->Done(); });
        m_connections.push_back(std::make_unique<Connection>(client, server, m_oneWay));
    }
}

} // namespace calvetta::bench
