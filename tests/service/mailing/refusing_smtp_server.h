// An SMTP server for the retry passes of a mailing: it takes every message, except that it refuses the
// recipients that a test names, for good or only for their first few attempts. It serves one connection
// at a time on loopback, on a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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

// Holds the server's answer to one message until the test lets it go, so that what the test does meanwhile
// reaches the service in the middle of the mailing, however fast the service is.
class HeldAnswer
{
public:
    // Far longer than anything here takes; a guard against a hang.
    static constexpr std::chrono::milliseconds kHoldPatience{60'000};

    HeldAnswer(testing::RefusingSmtpServer& server, int message) : m_state(std::make_shared<State>())
    {
        server.AfterEachMessage([state = m_state, message](int taken) {
            if (taken == message)
                state->Hold();
        });
    }
    ~HeldAnswer() { Release(); }
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    bool WaitUntilHeld()
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, kHoldPatience, [&] { return m_state->held; });
    }

    void Release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, released = false;

        void Hold()
        {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait_for(lock, kHoldPatience, [&] { return released; });
        }
    };
    std::shared_ptr<State> m_state;
};

} // namespace calvetta::testing
