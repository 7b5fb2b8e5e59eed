// Just enough SMTP for a client that sends one recipient a message: greeting, EHLO, MAIL, RCPT, DATA,
// RSET, NOOP and QUIT, each answered as a plain server answers it.
#include "refusing_smtp_server.h"

#include <arpa/inet.h>
#include <atomic>
#include <map>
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

constexpr int kPollMs = 50;

struct RefusedAddress
{
    int times;
    RefusingSmtpServer::Refusal refusal;
};

} // namespace

struct RefusingSmtpServer::Impl
{
    int listener = -1;
    quint16 port = 0;
    std::atomic<bool> stopping = false;
    std::thread thread;

    mutable std::mutex mutex;
    std::map<QString, RefusedAddress> refused;
    QStringList delivered, attempts;
    int connections = 0;
    std::function<void(int)> afterEachMessage = [](int) {};

    void Serve()
    {
        while (!stopping) {
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, kPollMs) <= 0)
                continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            {
                const std::lock_guard lock(mutex);
                ++connections;
            }
            Converse(client);
            ::close(client);
        }
    }

    // One line without its CR LF; false when the client has gone or the server stops.
    bool ReadLine(int client, QByteArray& pending, QByteArray& line)
    {
        for (;;) {
            const qsizetype end = pending.indexOf("\r\n");
            if (end >= 0) {
                line = pending.left(end);
                pending.remove(0, end + 2);
                return true;
            }
            pollfd waiting{client, POLLIN, 0};
            if (stopping)
                return false;
            if (::poll(&waiting, 1, kPollMs) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            pending.append(buffer, got);
        }
    }

    static void Say(int client, const QByteArray& reply)
    {
        const QByteArray bytes = reply + "\r\n";
        ::send(client, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    }

    // The answer to RCPT for the address, counting the attempt.
    QByteArray AnswerRecipient(const QString& address)
    {
        const std::lock_guard lock(mutex);
        attempts << address;
        const auto found = refused.find(address.toLower());
        if (found == refused.end() || found->second.times == 0)
            return "250 2.1.5 Ok";
        if (found->second.times > 0)
            --found->second.times;
        return found->second.refusal == Refusal::Permanent ? "550 5.1.1 Recipient address rejected"
                                                           : "450 4.2.0 Recipient address deferred";
    }

    void Converse(int client)
    {
        static const QRegularExpression recipientPattern(QStringLiteral("^RCPT TO:\\s*<([^>]*)>"),
                                                         QRegularExpression::CaseInsensitiveOption);
        QByteArray pending, line;
        QString recipient;
        Say(client, "220 refusing.test ESMTP");
        while (ReadLine(client, pending, line)) {
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                Say(client, "250-refusing.test");
                Say(client, "250 8BITMIME");
            } else if (verb == "MAIL" || verb == "RSET" || verb == "NOOP") {
                if (verb != "NOOP")
                    recipient.clear();
                Say(client, "250 2.0.0 Ok");
            } else if (verb == "RCPT") {
                const auto match = recipientPattern.match(QString::fromUtf8(line));
                const QString address = match.hasMatch() ? match.captured(1) : QString();
                const QByteArray answer = AnswerRecipient(address);
                if (answer.startsWith("250"))
                    recipient = address;
                Say(client, answer);
            } else if (verb == "DATA") {
                if (recipient.isEmpty()) {
                    Say(client, "554 5.5.1 No valid recipients");
                    continue;
                }
                Say(client, "354 End data with <CR><LF>.<CR><LF>");
                while (ReadLine(client, pending, line) && line != ".") {
                }
                int taken = 0;
                std::function<void(int)> action;
                {
                    const std::lock_guard lock(mutex);
                    delivered << recipient;
                    taken = static_cast<int>(delivered.size());
                    action = afterEachMessage;
                }
                // Called outside the lock: the action may hold this thread while the test asks for what
                // was delivered.
                action(taken);
                recipient.clear();
                Say(client, "250 2.0.0 Ok: queued");
            } else if (verb == "QUIT") {
                Say(client, "221 2.0.0 Bye");
                return;
            } else {
                Say(client, "502 5.5.2 Command not recognized");
            }
        }
    }
};

RefusingSmtpServer::RefusingSmtpServer() : m_impl(std::make_unique<Impl>())
{
    m_impl->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_impl->listener < 0 ||
        ::bind(m_impl->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_impl->listener, 8) != 0 ||
        ::getsockname(m_impl->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the refusing SMTP server cannot listen on loopback");
    m_impl->port = ntohs(address.sin_port);
    m_impl->thread = std::thread([this] { m_impl->Serve(); });
}

RefusingSmtpServer::~RefusingSmtpServer()
{
    m_impl->stopping = true;
    m_impl->thread.join();
    ::close(m_impl->listener);
}

void RefusingSmtpServer::Refuse(const QString& address, int times, Refusal refusal)
{
    const std::lock_guard lock(m_impl->mutex);
    m_impl->refused[address.toLower()] = {times, refusal};
}

void RefusingSmtpServer::AfterEachMessage(std::function<void(int taken)> action)
{
    // The serving thread runs already and reads the action at each message.
    const std::lock_guard lock(m_impl->mutex);
    m_impl->afterEachMessage = std::move(action);
}

quint16 RefusingSmtpServer::port() const
{
    return m_impl->port;
}

QStringList RefusingSmtpServer::Delivered() const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->delivered;
}

QStringList RefusingSmtpServer::Attempts() const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->attempts;
}

int RefusingSmtpServer::Connections() const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->connections;
}

} // namespace calvetta::testing
