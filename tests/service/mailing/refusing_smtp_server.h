// An SMTP server for the retry passes of a mailing: it takes every message, except that it refuses the
// recipients that a test names, for good or only for their first few attempts. It serves one connection
// at a time on loopback, on a thread of its own.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

namespace calvetta::testing {

class RefusingSmtpServer
{
public:
    // How a refused recipient is answered.
    enum class Refusal
    {
        Permanent, // 550
        Temporary, // 450
    };

    RefusingSmtpServer();
    ~RefusingSmtpServer();
    RefusingSmtpServer(const RefusingSmtpServer&) = delete;
    RefusingSmtpServer& operator=(const RefusingSmtpServer&) = delete;

    // Refuses the address (compared without regard to case) on its first `times` attempts; a negative
    // number refuses it always. Set before the client connects.
    void Refuse(const QString& address, int times, Refusal refusal = Refusal::Permanent);

    // Runs on the server's thread after each message is taken and before the client hears so, with the
    // number taken so far: what another program does meanwhile. Set before the client connects.
    void AfterEachMessage(std::function<void(int taken)> action);

    quint16 port() const;
    // The envelope recipient of every message taken, in order.
    QStringList Delivered() const;
    // Every RCPT address asked for, taken or refused, in order.
    QStringList Attempts() const;
    int Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace calvetta::testing
