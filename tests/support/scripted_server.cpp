// The scripted server: plain POSIX sockets on a thread of its own, so that it runs beside a blocking
// client on the test's thread without an event loop. Every wait also watches a wake-up pipe, so the
// destructor can end a conversation at any step.
#include "support/mail_servers.h"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QRegularExpression>

namespace calvetta::testing {

namespace {

using Clock = std::chrono::steady_clock;
using Step = ScriptedServer::Step;

constexpr qsizetype kReadChunk = 64 * 1024;
// A client line longer than this is taken as a runaway client, not a line.
constexpr qsizetype kMaxExpectedLine = 16 * 1024 * 1024;
// A client that reads this much of one line without giving up is a client without a bound.
constexpr qsizetype kEndlessLimit = 64 * 1024 * 1024;

enum class Wait
{
    Ready,
    TimedOut,
    Stopped,
};

QString Quoted(const QByteArray& bytes)
{
    constexpr qsizetype kShown = 200;
    QString text = QString::fromLatin1(bytes.left(kShown));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + text + (bytes.size() > kShown ? QStringLiteral("...\"") : QStringLiteral("\""));
}

QString Describe(const Step& step)
{
    switch (step.kind) {
    case Step::Kind::Expect:
        return QStringLiteral("expect ") + Quoted(step.text);
    case Step::Kind::Send:
        return QStringLiteral("send ") + Quoted(step.text);
    case Step::Kind::SendRaw:
        return QStringLiteral("send raw ") + Quoted(step.text);
    case Step::Kind::Silence:
        return QStringLiteral("silence for %1 ms").arg(step.wait.count());
    case Step::Kind::Cut:
        return QStringLiteral("cut");
    case Step::Kind::Endless:
        return QStringLiteral("endless line");
    case Step::Kind::ExpectMessage:
        return QStringLiteral("expect a message");
    case Step::Kind::HalfClose:
        return QStringLiteral("half-close");
    }
    return {};
}

} // namespace

struct ScriptedServer::Impl
{
    class Conversation;

    std::vector<Step> script;
    int connections = 0;
    int listener = -1;
    int wake[2] = {-1, -1};
    quint16 port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable finishedChanged;
    bool finished = false;
    QByteArray received;
    QStringList mismatches;
    QString whereNow; // the step that is under way, for a report made before the end

    void Serve();
    void Follow(int client, int connection);
    void Report(int connection, size_t step, const QString& problem);
    void SetWhere(const QString& where);
    Wait WaitFor(int fd, short events, Clock::time_point deadline) const;
    ~Impl();
};

// One connection and what it has read ahead of the script.
class ScriptedServer::Impl::Conversation
{
public:
    Conversation(ScriptedServer::Impl& server, int fd) : m_server(server), m_fd(fd) {}

    // A line without its CR LF; an empty optional with `problem` set when none came.
    std::optional<QByteArray> ReadLine(QString& problem)
    {
        const auto deadline = Clock::now() + ScriptedServer::kExpectLimit;
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                return line;
            }
            if (m_buffer.size() > kMaxExpectedLine) {
                problem = QStringLiteral("the client sent a line of over %1 bytes").arg(kMaxExpectedLine);
                return std::nullopt;
            }
            const Wait wait = m_server.WaitFor(m_fd, POLLIN, deadline);
            if (wait != Wait::Ready) {
                problem =
                    wait == Wait::TimedOut
                        ? QStringLiteral("nothing came within %1 s").arg(ScriptedServer::kExpectLimit.count())
                        : QStringLiteral("stopped");
                return std::nullopt;
            }
            if (!Receive()) {
                problem = m_buffer.isEmpty() ? QStringLiteral("the client hung up")
                                             : QStringLiteral("the client hung up after ") + Quoted(m_buffer);
                return std::nullopt;
            }
        }
    }

    bool Send(const QByteArray& bytes, QString& problem)
    {
        // Mail clients never half-close: one that has stopped sending has gone, though the first write
        // after it left would still seem to succeed.
        if (m_hungUp) {
            problem = QStringLiteral("the client hung up");
            return false;
        }
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            if (m_server.WaitFor(m_fd, POLLOUT, Clock::time_point::max()) != Wait::Ready) {
                problem = QStringLiteral("stopped");
                return false;
            }
            const ssize_t count =
                ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (count < 0 && errno != EAGAIN && errno != EINTR) {
                problem = QStringLiteral("the client hung up");
                return false;
            }
            sent += std::max<ssize_t>(count, 0);
        }
        return true;
    }

    // Says nothing, but keeps reading what the client sends; ends early when the client hangs up.
    void Silence(std::chrono::milliseconds wait)
    {
        const auto deadline = Clock::now() + wait;
        while (m_server.WaitFor(m_fd, POLLIN, deadline) == Wait::Ready && Receive()) {
        }
    }

    // True when the client hung up (as it should) before the limit.
    bool Endless(const QByteArray& unit, QString& problem)
    {
        const QByteArray chunk =
            unit.repeated(std::max<qsizetype>(1, kReadChunk / std::max<qsizetype>(1, unit.size())));
        for (qsizetype sent = 0; sent < kEndlessLimit; sent += chunk.size()) {
            QString ignored;
            if (!Send(chunk, ignored))
                return true;
        }
        problem = QStringLiteral("the client read %1 bytes of one line and went on").arg(kEndlessLimit);
        return false;
    }

private:
    // False when the client has hung up.
    bool Receive()
    {
        char bytes[kReadChunk];
        const ssize_t count = ::recv(m_fd, bytes, sizeof bytes, 0);
        if (count <= 0) {
            m_hungUp = count == 0 || (errno != EAGAIN && errno != EINTR);
            return !m_hungUp;
        }
        m_buffer.append(bytes, count);
        const std::lock_guard lock(m_server.mutex);
        m_server.received.append(bytes, count);
        return true;
    }

    ScriptedServer::Impl& m_server;
    int m_fd;
    QByteArray m_buffer;
    bool m_hungUp = false;
};

Wait ScriptedServer::Impl::WaitFor(int fd, short events, Clock::time_point deadline) const
{
    for (;;) {
        int timeout = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return Wait::TimedOut;
            timeout = int(left.count());
        }
        pollfd fds[] = {{fd, events, 0}, {wake[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[1].revents)
            return Wait::Stopped;
        if (fds[0].revents)
            return Wait::Ready;
    }
}

void ScriptedServer::Impl::Report(int connection, size_t step, const QString& problem)
{
    const std::lock_guard lock(mutex);
    mismatches.append(QStringLiteral("connection %1, step %2 (%3): %4")
                          .arg(connection)
                          .arg(step + 1)
                          .arg(Describe(script[step]), problem));
}

void ScriptedServer::Impl::SetWhere(const QString& where)
{
    const std::lock_guard lock(mutex);
    whereNow = where;
}

void ScriptedServer::Impl::Follow(int client, int connection)
{
    Conversation conversation(*this, client);
    for (size_t index = 0; index < script.size(); ++index) {
        const Step& step = script[index];
        SetWhere(
            QStringLiteral("connection %1, step %2 (%3)").arg(connection).arg(index + 1).arg(Describe(step)));
        QString problem;
        switch (step.kind) {
        case Step::Kind::Expect: {
            const std::optional<QByteArray> line = conversation.ReadLine(problem);
            const QRegularExpression pattern(
                QRegularExpression::anchoredPattern(QString::fromUtf8(step.text)));
            if (!pattern.isValid())
                problem = QStringLiteral("not a regular expression: ") + pattern.errorString();
            else if (line && !pattern.match(QString::fromUtf8(*line)).hasMatch())
                problem = QStringLiteral("got ") + Quoted(*line);
            break;
        }
        case Step::Kind::ExpectMessage:
            for (;;) {
                const std::optional<QByteArray> line = conversation.ReadLine(problem);
                if (!line || *line == ".")
                    break;
            }
            break;
        case Step::Kind::Send:
            conversation.Send(step.text + "\r\n", problem);
            break;
        case Step::Kind::SendRaw:
            conversation.Send(step.text, problem);
            break;
        case Step::Kind::Silence:
            conversation.Silence(step.wait);
            break;
        case Step::Kind::Endless:
            conversation.Endless(step.text, problem);
            return;
        case Step::Kind::Cut:
            return;
        case Step::Kind::HalfClose:
            // The client reads to the end of what came, and whatever it writes still has a reader, so no
            // reset can overtake the bytes that it has not read yet.
            ::shutdown(client, SHUT_WR);
            conversation.Silence(ScriptedServer::kExpectLimit);
            return;
        }
        if (!problem.isEmpty()) {
            Report(connection, index, problem);
            return;
        }
    }
}

void ScriptedServer::Impl::Serve()
{
    for (int connection = 1; connection <= connections; ++connection) {
        SetWhere(QStringLiteral("connection %1 never came").arg(connection));
        if (WaitFor(listener, POLLIN, Clock::time_point::max()) != Wait::Ready)
            break;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            --connection;
            continue;
        }
        Follow(client, connection);
        ::close(client);
    }
    const std::lock_guard lock(mutex);
    finished = true;
    finishedChanged.notify_all();
}

ScriptedServer::Impl::~Impl()
{
    if (wake[1] >= 0 && ::write(wake[1], "x", 1) < 0) {
        // The pipe is ours and empty; a failed write leaves nothing to do but wait.
    }
    if (thread.joinable())
        thread.join();
    for (const int fd : {listener, wake[0], wake[1]})
        if (fd >= 0)
            ::close(fd);
}

ScriptedServer::Step ScriptedServer::Expect(const char* pattern)
{
    return {Step::Kind::Expect, QByteArray(pattern)};
}

ScriptedServer::Step ScriptedServer::Send(const char* line)
{
    return {Step::Kind::Send, QByteArray(line)};
}

ScriptedServer::Step ScriptedServer::SendRaw(QByteArray bytes)
{
    return {Step::Kind::SendRaw, std::move(bytes)};
}

ScriptedServer::Step ScriptedServer::Silence(std::chrono::milliseconds wait)
{
    return {Step::Kind::Silence, {}, wait};
}

ScriptedServer::Step ScriptedServer::Cut()
{
    return {Step::Kind::Cut, {}};
}

ScriptedServer::Step ScriptedServer::Endless(QByteArray unit)
{
    return {Step::Kind::Endless, std::move(unit)};
}

ScriptedServer::Step ScriptedServer::ExpectMessage()
{
    return {Step::Kind::ExpectMessage, {}};
}

ScriptedServer::Step ScriptedServer::HalfClose()
{
    return {Step::Kind::HalfClose, {}};
}

ScriptedServer::ScriptedServer(std::vector<Step> script, int connections) : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.script = std::move(script);
    impl.connections = connections;
    impl.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (impl.listener < 0 || ::pipe2(impl.wake, O_CLOEXEC) != 0 ||
        ::bind(impl.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl.listener, connections) != 0 ||
        ::getsockname(impl.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the scripted server cannot listen on loopback");
    impl.port = ntohs(address.sin_port);
    impl.thread = std::thread([&impl] { impl.Serve(); });
}

ScriptedServer::~ScriptedServer() = default;

quint16 ScriptedServer::port() const
{
    return m_impl->port;
}

QByteArray ScriptedServer::Received() const
{
    std::unique_lock lock(m_impl->mutex);
    m_impl->finishedChanged.wait_for(lock, kFinishLimit, [this] { return m_impl->finished; });
    return m_impl->received;
}

QString ScriptedServer::Mismatch() const
{
    std::unique_lock lock(m_impl->mutex);
    m_impl->finishedChanged.wait_for(lock, kFinishLimit, [this] { return m_impl->finished; });
    QStringList problems = m_impl->mismatches;
    if (!m_impl->finished)
        problems.append(m_impl->whereNow + QStringLiteral(": still under way"));
    return problems.join(QLatin1Char('\n'));
}

} // namespace calvetta::testing
