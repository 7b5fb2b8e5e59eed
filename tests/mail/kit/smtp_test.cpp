// Sending mail over SMTP: transcripts against a scripted peer that misbehaves on purpose, then the real
// servers.
#include "mail/kit/kit_mailer.h"
#include "mail/kit/smtp_client.h"
#include "support/mail_servers.h"
#include "support/qt_print.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QRegularExpression>

namespace calvetta::mail {
namespace {

using namespace std::chrono_literals;
using Step = testing::ScriptedServer::Step;

// ---------------------------------------------------------------------------------------------------
// A scripted peer on a loopback port, one connection at a time, on its own thread.
// ---------------------------------------------------------------------------------------------------

Step Expect(const char* pattern)
{
    return {Step::Kind::Expect, pattern};
}
Step Send(const char* line)
{
    return {Step::Kind::Send, line};
}
Step SendRaw(QByteArray bytes)
{
    return {Step::Kind::SendRaw, std::move(bytes)};
}
Step Silence(std::chrono::milliseconds wait)
{
    return {Step::Kind::Silence, {}, wait};
}
Step Cut()
{
    return {Step::Kind::Cut, {}};
}

class ScriptedPeer
{
public:
    explicit ScriptedPeer(std::vector<Step> script, int connections = 1)
        : m_script(std::move(script)), m_listener(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 4) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "the scripted peer cannot listen";
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, connections] { Serve(connections); });
    }

    ~ScriptedPeer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }

    quint16 port() const { return m_port; }

    // What the clients sent, once the peer has finished the connection that it is serving.
    QByteArray Received()
    {
        for (auto waited = 0ms; m_busy && waited < kPatience; waited += 10ms)
            std::this_thread::sleep_for(10ms);
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

    QString Mismatch()
    {
        Received();
        const std::lock_guard lock(m_mutex);
        return m_mismatch;
    }

private:
    static constexpr auto kPatience = 10s;

    // Waits for the socket to be readable, giving up on a stop request or after the patience.
    bool WaitReadable(int fd)
    {
        for (auto waited = 0ms; !m_stop && waited < kPatience; waited += 50ms) {
            pollfd poller{fd, POLLIN, 0};
            if (poll(&poller, 1, 50) > 0)
                return true;
        }
        return false;
    }

    void Serve(int connections)
    {
        for (int served = 0; served < connections && !m_stop;) {
            pollfd poller{m_listener, POLLIN, 0};
            if (poll(&poller, 1, 50) <= 0)
                continue;
            const int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            m_busy = true;
            FollowScript(fd);
            close(fd);
            m_busy = false;
            ++served;
        }
    }

    void FollowScript(int fd)
    {
        QByteArray buffer;
        const auto readLine = [&]() -> std::optional<QByteArray> {
            for (;;) {
                if (const qsizetype end = buffer.indexOf("\r\n"); end >= 0) {
                    QByteArray line = buffer.left(end);
                    buffer.remove(0, end + 2);
                    return line;
                }
                if (!ReadMore(fd, buffer))
                    return std::nullopt;
            }
        };
        for (const Step& step : m_script) {
            switch (step.kind) {
            case Step::Kind::Expect: {
                const auto line = readLine();
                if (!line)
                    return NoteMismatch("expected " + step.text + ", the client sent nothing more");
                if (!QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(step.text)))
                         .match(QString::fromUtf8(*line))
                         .hasMatch())
                    return NoteMismatch("expected " + step.text + ", got " + *line);
                break;
            }
            case Step::Kind::Send:
                send(fd, (step.text + "\r\n").constData(), step.text.size() + 2, MSG_NOSIGNAL);
                break;
            case Step::Kind::SendRaw:
                send(fd, step.text.constData(), step.text.size(), MSG_NOSIGNAL);
                break;
            case Step::Kind::Silence:
                for (auto waited = 0ms; !m_stop && waited < step.wait && !HungUp(fd); waited += 10ms)
                    std::this_thread::sleep_for(10ms);
                break;
            case Step::Kind::Cut:
                return;
            }
        }
        // Whatever the client sends after the script is recorded too, until it closes.
        while (ReadMore(fd, buffer)) {
        }
    }

    static bool HungUp(int fd)
    {
        pollfd poller{fd, POLLIN, 0};
        char byte;
        return poll(&poller, 1, 0) > 0 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

    bool ReadMore(int fd, QByteArray& buffer)
    {
        if (!WaitReadable(fd))
            return false;
        char chunk[4096];
        const ssize_t count = recv(fd, chunk, sizeof chunk, 0);
        if (count <= 0)
            return false;
        buffer.append(chunk, count);
        const std::lock_guard lock(m_mutex);
        m_received.append(chunk, count);
        return true;
    }

    void NoteMismatch(const QByteArray& what)
    {
        const std::lock_guard lock(m_mutex);
        m_mismatch += QString::fromUtf8(what) + QLatin1Char('\n');
    }

    std::vector<Step> m_script;
    int m_listener;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false}, m_busy{false};
    std::mutex m_mutex;
    QByteArray m_received;
    QString m_mismatch;
    std::thread m_thread;
};

// ---------------------------------------------------------------------------------------------------
// Script pieces: a server that offers PIPELINING and AUTH, and one message going through it.
// ---------------------------------------------------------------------------------------------------

using Script = std::vector<Step>;

Script operator+(Script head, const Script& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const QString kSender = QStringLiteral("list@example.org");
const QString kRecipient = QStringLiteral("member@example.com");
const QByteArray kMessage = "Subject: hello\n\nbody\n";
const QString kUser = QStringLiteral("list");
const QString kPassword = QStringLiteral("secret");
// base64 of "\0list\0secret", of "list" and of "secret"
constexpr char kPlainCredentials[] = "AGxpc3QAc2VjcmV0";
constexpr char kLoginUser[] = "bGlzdA==";
constexpr char kLoginPassword[] = "c2VjcmV0";

const Script kGreeting = {Send("220 test.example ESMTP")};
const Script kEhlo = {Expect("EHLO client\\.example"), Send("250-test.example"), Send("250-PIPELINING"),
                      Send("250-8BITMIME"), Send("250 AUTH PLAIN LOGIN")};
const Script kEhloWithoutAuth = {Expect("EHLO client\\.example"), Send("250-test.example"),
                                 Send("250 PIPELINING")};
const Script kGroup = {Expect("MAIL FROM:<list@example\\.org>"), Expect("RCPT TO:<member@example\\.com>"),
                       Expect("DATA")};
const Script kGroupAccepted =
    kGroup + Script{Send("250 2.1.0 Ok"), Send("250 2.1.5 Ok"), Send("354 go ahead")};
const Script kBody = {Expect("Subject: hello"), Expect(""), Expect("body"), Expect("\\.")};
const Script kQueued = {Send("250 2.0.0 queued as 1")};
const Script kQuit = {Expect("QUIT"), Send("221 2.0.0 bye")};
const Script kDelivery = kGreeting + kEhlo + kGroupAccepted + kBody + kQueued;

constexpr auto kReadTimeout = 2s;
constexpr auto kLongSilence = 4s;

struct Account
{
    QString user, password;
};

void Configure(KitMailer& mailer, quint16 port, const Account& account = {})
{
    mailer.SetHeloHostName(QStringLiteral("client.example"));
    mailer.SetSmtpHost(QStringLiteral("127.0.0.1"));
    mailer.SetSmtpPort(port);
    mailer.SetSmtpUsername(account.user);
    mailer.SetSmtpPassword(account.password);
    mailer.SetConnectTimeout(kReadTimeout);
    mailer.SetReadTimeout(kReadTimeout);
}

bool SendOne(KitMailer& mailer, const QByteArray& message = kMessage)
{
    return mailer.SendMime(kSender, kRecipient, message);
}

// The server reply that the one-line error texts quote: what follows the last reply marker, up to the
// separator line after it.
QString QuotedReply(const QString& log)
{
    const qsizetype start = log.lastIndexOf(QLatin1String(marker::SmtpReply));
    if (start < 0)
        return {};
    const QString rest = log.mid(start + qstrlen(marker::SmtpReply));
    return rest.left(rest.indexOf(QLatin1String("\r\n--")));
}

struct Row
{
    const char* story;
    Script script;
    Failure failure;         // Failure::None: the message goes
    const char* logHas = ""; // in the transcript of a failure
    const char* quoted = ""; // the server's reply that the error quotes
    Account account = {};
};

const Row kRows[] = {
    {"delivers pipelined, without AUTH for an empty user", kDelivery + kQuit, Failure::None},
    {"falls back to HELO and then sends one command at a time",
     kGreeting +
         Script{Expect("EHLO client\\.example"), Send("502 5.5.1 command not recognised"),
                Expect("HELO client\\.example"), Send("250 test.example"),
                Expect("MAIL FROM:<list@example\\.org>"), Send("250 Ok"),
                Expect("RCPT TO:<member@example\\.com>"), Send("250 Ok"), Expect("DATA"),
                Send("354 go ahead")} +
         kBody + kQueued + kQuit,
     Failure::None},
    {"takes smtp-sink's bare 250 as the end of the EHLO reply",
     kGreeting + Script{Expect("EHLO.*"), Send("250-test.example"), Send("250-PIPELINING"), Send("250 ")} +
         kGroupAccepted + kBody + kQueued + kQuit,
     Failure::None},
    {"logs in with AUTH PLAIN when offered",
     kGreeting + kEhlo + Script{Expect("AUTH PLAIN AGxpc3QAc2VjcmV0"), Send("235 2.7.0 ok")} +
         kGroupAccepted + kBody + kQueued + kQuit,
     Failure::None,
     "",
     "",
     {kUser, kPassword}},
    {"logs in with AUTH LOGIN when PLAIN is not offered",
     kGreeting +
         Script{Expect("EHLO.*"), Send("250-test.example"), Send("250-PIPELINING"), Send("250 AUTH=LOGIN"),
                Expect("AUTH LOGIN"), Send("334 VXNlcm5hbWU6"), Expect(kLoginUser), Send("334 UGFzc3dvcmQ6"),
                Expect(kLoginPassword), Send("235 2.7.0 ok")} +
         kGroupAccepted + kBody + kQueued + kQuit,
     Failure::None,
     "",
     "",
     {kUser, kPassword}},

    {"a silent greeting times out", {Silence(kLongSilence)}, Failure::Temporary, "", marker::Timeout},
    {"silence after the message times out",
     kGreeting + kEhlo + kGroupAccepted + kBody + Script{Silence(kLongSilence)}, Failure::Temporary,
     marker::Timeout},
    {"a cut at the greeting", {Cut()}, Failure::Temporary, "", "closed"},
    {"a cut after EHLO", kGreeting + Script{Expect("EHLO.*"), Cut()}, Failure::Temporary, "", "closed"},
    {"a cut inside the pipelined group", kGreeting + kEhlo + kGroup + Script{Send("250 2.1.0 Ok"), Cut()},
     Failure::Temporary, "", "closed"},
    {"a cut after DATA", kGreeting + kEhlo + kGroupAccepted + Script{Cut()}, Failure::Temporary, "",
     "closed"},
    {"a cut after the final dot", kGreeting + kEhlo + kGroupAccepted + kBody + Script{Cut()},
     Failure::Temporary, "", "closed"},
    {"an endless line",
     {SendRaw(QByteArray(100'000, 'x')), Silence(kLongSilence)},
     Failure::Temporary,
     "",
     "longer than"},
    {"a reply that is no reply", {Send("hello there")}, Failure::Temporary, "", "cannot be read"},

    {"a greeting that refuses service",
     {Send("554 5.3.2 no service")},
     Failure::Permanent,
     "",
     "554 5.3.2 no service"},
    {"a greeting that says try later", {Send("421 4.3.2 busy")}, Failure::Temporary, "", "421 4.3.2 busy"},
    {"a recipient refused inside the pipelined group",
     kGreeting + kEhlo + kGroup +
         Script{Send("250 2.1.0 Ok"), Send("550 5.1.1 <member@example.com>: Recipient address rejected"),
                Send("554 5.5.1 Error: no valid recipients")},
     Failure::Permanent, "", "550 5.1.1 <member@example.com>: Recipient address rejected"},
    {"a recipient deferred",
     kGreeting + kEhlo + kGroup +
         Script{Send("250 2.1.0 Ok"), Send("452 4.5.3 too many recipients"),
                Send("503 5.5.1 no valid recipients")},
     Failure::Temporary, "", "452 4.5.3 too many recipients"},
    {"a sender refused", kGreeting + kEhlo + kGroup + Script{Send("553 5.7.1 sender rejected")},
     Failure::Permanent, "", "553 5.7.1 sender rejected"},
    {"a multi-line refusal is quoted whole",
     kGreeting + kEhlo + kGroupAccepted + kBody +
         Script{Send("552-5.3.4 message too big"), Send("552 5.3.4 see the limits")},
     Failure::Permanent, "", "552-5.3.4 message too big 552 5.3.4 see the limits"},

    {"a wrong password",
     kGreeting + kEhlo + Script{Expect("AUTH PLAIN.*"), Send("535 5.7.8 bad credentials")},
     Failure::Permanent,
     marker::SmtpAuthFailed,
     "535 5.7.8 bad credentials",
     {kUser, kPassword}},
    {"a wrong password over AUTH LOGIN",
     kGreeting + Script{Expect("EHLO.*"), Send("250-test.example"), Send("250 AUTH LOGIN"),
                        Expect("AUTH LOGIN"), Send("334 VXNlcm5hbWU6"), Expect(kLoginUser),
                        Send("334 UGFzc3dvcmQ6"), Expect(kLoginPassword), Send("535 5.7.8 bad credentials")},
     Failure::Permanent,
     marker::SmtpAuthFailed,
     "535 5.7.8 bad credentials",
     {kUser, kPassword}},
    {"a login deferred",
     kGreeting + kEhlo + Script{Expect("AUTH PLAIN.*"), Send("454 4.7.0 try later")},
     Failure::Temporary,
     marker::SmtpAuthFailed,
     "454 4.7.0 try later",
     {kUser, kPassword}},
    {"a server that offers no login for a user",
     kGreeting + kEhloWithoutAuth,
     Failure::Permanent,
     marker::SmtpAuthFailed,
     "neither AUTH PLAIN nor AUTH LOGIN",
     {kUser, kPassword}},
};

TEST(SmtpTranscript, EachStoryEndsAsTheServerMeantIt)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.story);
        ScriptedPeer peer(row.script);
        KitMailer mailer;
        Configure(mailer, peer.port(), row.account);

        const bool sent = SendOne(mailer);
        EXPECT_EQ(sent, row.failure == Failure::None);
        EXPECT_EQ(mailer.LastFailure(), row.failure);
        if (sent) {
            EXPECT_TRUE(mailer.LastErrorText().isEmpty()) << mailer.LastErrorText().toStdString();
            mailer.CloseSmtpConnection();
            EXPECT_EQ(peer.Mismatch(), QString());
            continue;
        }
        const QString log = mailer.LastErrorText();
        EXPECT_TRUE(log.contains(QLatin1String(row.logHas))) << log.toStdString();
        // A refusal is quoted as the server said it; where the kit gave up, its reason takes that place.
        const QString quoted = QuotedReply(log);
        EXPECT_TRUE(quoted.contains(QLatin1String(row.quoted))) << log.toStdString();
        if (!quoted.startsWith(QLatin1Char('('))) {
            EXPECT_EQ(mailer.LastReply(), quoted);
        }
        // The password crosses the wire only inside AUTH, and never reaches the transcript.
        for (const char* secret : {kPlainCredentials, kLoginPassword, "secret"})
            EXPECT_FALSE(log.contains(QLatin1String(secret))) << log.toStdString();

        // The failed connection is gone: the next message goes out on a new one.
        EXPECT_FALSE(mailer.IsSmtpConnected());
        const Script login = row.account.user.isEmpty()
                                 ? Script{}
                                 : Script{Expect("AUTH PLAIN AGxpc3QAc2VjcmV0"), Send("235 2.7.0 ok")};
        ScriptedPeer next(kGreeting + kEhlo + login + kGroupAccepted + kBody + kQueued + kQuit);
        mailer.SetSmtpPort(next.port());
        EXPECT_TRUE(SendOne(mailer)) << mailer.LastErrorText().toStdString();
        mailer.CloseSmtpConnection();
        EXPECT_EQ(next.Mismatch(), QString());
    }
}

TEST(SmtpTranscript, AFailedQuitLeavesTheMessageSent)
{
    ScriptedPeer peer(kDelivery + Script{Expect("QUIT"), Cut()});
    KitMailer mailer;
    Configure(mailer, peer.port());
    ASSERT_TRUE(SendOne(mailer)) << mailer.LastErrorText().toStdString();
    mailer.CloseSmtpConnection();
    EXPECT_FALSE(mailer.IsSmtpConnected());
    EXPECT_EQ(mailer.LastFailure(), Failure::None);
    EXPECT_EQ(mailer.LastErrorText(), QString());
    EXPECT_EQ(mailer.LastReply(), QStringLiteral("250 2.0.0 queued as 1"));
}

TEST(SmtpTranscript, StartTlsNotOfferedIsRefusedBeforeAnyLogin)
{
    // The peer waits after its EHLO reply: a client that went on would be seen.
    ScriptedPeer peer(kGreeting + kEhlo + Script{Silence(kLongSilence)});
    KitMailer mailer;
    Configure(mailer, peer.port(), {kUser, kPassword});
    mailer.SetStartTls(true);
    EXPECT_FALSE(SendOne(mailer));
    EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
    EXPECT_TRUE(QuotedReply(mailer.LastErrorText()).contains(QLatin1String("STARTTLS")))
        << mailer.LastErrorText().toStdString();
    // Nothing after EHLO: no login, no password, no mail in plain text.
    EXPECT_EQ(peer.Received(), "EHLO client.example\r\n");
}

TEST(SmtpTranscript, AConnectionLostWhileIdleIsReplacedForTheNextMessage)
{
    // The server drops the connection at the second message, as one does after its idle time-out;
    // nothing of that message was taken, so it goes again on a new connection.
    ScriptedPeer peer(kDelivery + Script{Expect("(MAIL|QUIT).*"), Cut()}, 2);
    KitMailer mailer;
    Configure(mailer, peer.port());
    ASSERT_TRUE(SendOne(mailer)) << mailer.LastErrorText().toStdString();
    EXPECT_TRUE(SendOne(mailer)) << mailer.LastErrorText().toStdString();
    mailer.CloseSmtpConnection();
    EXPECT_EQ(peer.Received().count("EHLO"), 2);
    EXPECT_EQ(peer.Mismatch(), QString());
}

TEST(SmtpTranscript, EightBitMessagesSayBodyEightBitMime)
{
    ScriptedPeer peer(kGreeting + kEhlo +
                      Script{Expect("MAIL FROM:<list@example\\.org> BODY=8BITMIME"), Expect("RCPT.*"),
                             Expect("DATA"), Send("250 Ok"), Send("250 Ok"), Send("354 go ahead"),
                             Expect("Subject: Grüße"), Expect(""), Expect("\\.")} +
                      kQueued + kQuit);
    KitMailer mailer;
    Configure(mailer, peer.port());
    EXPECT_TRUE(SendOne(mailer, "Subject: Grüße\n\n")) << mailer.LastErrorText().toStdString();
    mailer.CloseSmtpConnection();
    EXPECT_EQ(peer.Mismatch(), QString());
}

TEST(SmtpTranscript, ValuesThatWouldEndACommandAreRefusedBeforeConnecting)
{
    struct Case
    {
        const char* story;
        QString helo, sender, recipient;
    };
    const QString ok = kRecipient;
    const Case cases[] = {
        {"CR LF in the recipient", QStringLiteral("client.example"), kSender,
         QStringLiteral("a@b.example>\r\nRCPT TO:<victim@c.example")},
        {"LF in the sender", QStringLiteral("client.example"), QStringLiteral("a@b.example\nDATA"), ok},
        {"NUL in the recipient", QStringLiteral("client.example"), kSender, QStringLiteral("a@b\0.example")},
        {"an angle bracket that would add a parameter", QStringLiteral("client.example"), kSender,
         QStringLiteral("a@b.example> NOTIFY=NEVER")},
        {"no recipient at all", QStringLiteral("client.example"), kSender, QString()},
        {"CR in the HELO name", QStringLiteral("client.example\rMAIL FROM:<x@y>"), kSender, ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        ScriptedPeer peer(kGreeting + kEhlo + kGroupAccepted + kBody + kQueued + kQuit);
        KitMailer mailer;
        Configure(mailer, peer.port());
        mailer.SetHeloHostName(c.helo);
        EXPECT_FALSE(mailer.SendMime(c.sender, c.recipient, kMessage));
        EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
        EXPECT_FALSE(mailer.LastErrorText().isEmpty());
        EXPECT_FALSE(peer.Received().contains("MAIL")) << peer.Received().toStdString();
        EXPECT_FALSE(peer.Received().contains("RCPT")) << peer.Received().toStdString();
    }
}

TEST(SmtpDataBlock, EndsLinesWithCrLfStuffsDotsAndRefusesOverlongLines)
{
    struct Case
    {
        QByteArray message;
        std::optional<QByteArray> block;
    };
    const QByteArray longest(kMaxMailLineBytes, 'a');
    const Case cases[] = {
        {"", ".\r\n"},
        {"a\nb", "a\r\nb\r\n.\r\n"},                   // LF ends a line; the last one gets its CR LF
        {"a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n.\r\n"},     // CR LF stays one line end
        {"a\rb\n", "a\r\nb\r\n.\r\n"},                 // so does a bare CR
        {".\n..x\nx.\n", "..\r\n...x\r\nx.\r\n.\r\n"}, // only a dot that starts a line is doubled
        {longest + "\r\n." + longest.left(kMaxMailLineBytes - 1),
         longest + "\r\n.." + longest.left(kMaxMailLineBytes - 1) + "\r\n.\r\n"},
        {"x\n" + longest + "b\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.left(40).toStdString());
        EXPECT_EQ(DataBlock(c.message), c.block);
    }
}

TEST(SmtpTranscript, AMessageWithAnOverlongLineIsRefusedWithAClearReason)
{
    ScriptedPeer peer(kDelivery + kQuit);
    KitMailer mailer;
    Configure(mailer, peer.port());
    EXPECT_FALSE(SendOne(mailer, "Subject: x\n\n" + QByteArray(kMaxMailLineBytes + 1, 'a') + "\n"));
    EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
    EXPECT_TRUE(mailer.LastErrorText().contains(QLatin1String("longer than 998 bytes")))
        << mailer.LastErrorText().toStdString();
    EXPECT_EQ(peer.Received(), QByteArray());
}

} // namespace
} // namespace calvetta::mail
