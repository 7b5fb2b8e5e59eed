// The servers that the mail kit's tests talk to, proved with a bare client before they are trusted: each
// port greets, TLS stands on the test authority for "localhost" only, accounts log in, and what goes in
// comes out where the tests will look for it.
#include "support/mail_servers.h"
#include "support/qt_print.h"

#include <functional>
#include <gtest/gtest.h>

#include <QSslConfiguration>
#include <QSslSocket>

namespace calvetta::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 10000;
const QString kLoopbackAddress = QStringLiteral("127.0.0.1");

// A line-at-a-time client with just enough protocol to prove a server.
class RawClient
{
public:
    explicit RawClient(const QString& authorityFile = {})
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        if (!authorityFile.isEmpty())
            configuration.addCaCertificates(authorityFile);
        m_socket.setSslConfiguration(configuration);
    }

    bool Connect(quint16 port, bool tls, const QString& host = QLatin1String(kMailHost))
    {
        if (tls) {
            m_socket.connectToHostEncrypted(host, port);
            return m_socket.waitForEncrypted(kWaitMs);
        }
        m_socket.connectToHost(host, port);
        return m_socket.waitForConnected(kWaitMs);
    }

    bool StartTls()
    {
        m_socket.startClientEncryption();
        return m_socket.waitForEncrypted(kWaitMs);
    }

    // A line without its CR LF; empty, and Ended() true, when none came.
    QByteArray Line()
    {
        while (!m_socket.canReadLine())
            if (!m_socket.waitForReadyRead(kWaitMs)) {
                m_ended = true;
                return {};
            }
        return m_socket.readLine().chopped(2);
    }
    bool Ended() const { return m_ended; }
    QByteArray Bytes(qsizetype count)
    {
        QByteArray bytes;
        while (bytes.size() < count && (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(kWaitMs)))
            bytes += m_socket.read(count - bytes.size());
        return bytes;
    }

    // The lines of a reply, up to the one that `isLast` picks.
    QByteArrayList Reply(const std::function<bool(const QByteArray&)>& isLast)
    {
        QByteArrayList lines;
        do
            lines.append(Line());
        while (!m_ended && !isLast(lines.last()));
        return lines;
    }
    QByteArrayList SmtpReply()
    {
        return Reply([](const QByteArray& line) { return line.size() < 4 || line[3] == ' '; });
    }
    QByteArrayList MultiLine()
    {
        return Reply([](const QByteArray& line) { return line == "." || line.startsWith("-ERR"); });
    }
    QByteArrayList Tagged(const QByteArray& tag)
    {
        return Reply([&](const QByteArray& line) { return line.startsWith(tag + ' '); });
    }

    void Send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(kWaitMs)) {
        }
    }
    QByteArray Command(const QByteArray& line)
    {
        Send(line + "\r\n");
        return Line();
    }

    QList<QSslError> TlsErrors() const { return m_socket.sslHandshakeErrors(); }
    std::string TlsError() const
    {
        const QList<QSslError> errors = TlsErrors();
        return (errors.isEmpty() ? m_socket.errorString() : errors.front().errorString()).toStdString();
    }
    void Close() { m_socket.abort(); }

private:
    QSslSocket m_socket;
    bool m_ended = false;
};

QByteArray PlainAuth(const TestAccount& account)
{
    return (QByteArray(1, '\0') + account.user.toUtf8() + QByteArray(1, '\0') + account.password.toUtf8())
        .toBase64();
}

QByteArray Joined(const QByteArrayList& lines)
{
    return lines.join('\n');
}

// What each protocol says first, how it offers StartTLS, and how it starts it.
struct Protocol
{
    const char* name;
    quint16 (DovecotServer::*plainPort)() const;
    quint16 (DovecotServer::*tlsPort)() const;
    const char* greeting;
    QByteArray capabilities;
    const char* offer;
    QByteArray startTls;
    const char* ready;
};

const Protocol kProtocols[] = {
    {"POP3", &DovecotServer::pop3Port, &DovecotServer::pop3sPort, "+OK", "CAPA", "STLS", "STLS", "+OK"},
    {"IMAP", &DovecotServer::imapPort, &DovecotServer::imapsPort, "* OK", "a CAPABILITY", "STARTTLS",
     "b STARTTLS", "b OK"},
    {"SMTP", &DovecotServer::submissionPort, &DovecotServer::submissionsPort, "220 ", "EHLO test.example",
     "STARTTLS", "STARTTLS", "220 "},
};

QByteArrayList Capabilities(RawClient& client, const Protocol& protocol)
{
    client.Send(protocol.capabilities + "\r\n");
    if (QByteArray(protocol.name) == "IMAP")
        return client.Tagged("a");
    return QByteArray(protocol.name) == "POP3" ? client.MultiLine() : client.SmtpReply();
}

class DovecotTest : public ::testing::Test
{
protected:
    void SetUp() override { server.Trusted(); }

    DovecotServer& server = DovecotServer::Shared();
};

// The line in which Dovecot logged the account's login, with its mechanism and TLS or not.
QByteArray LoginLine(const QByteArray& log, const TestAccount& account)
{
    for (const QByteArray& line : log.split('\n'))
        if (line.contains(" Login: user=<" + account.user.toUtf8() + ">"))
            return line;
    return {};
}

TEST_F(DovecotTest, EveryPortGreetsAndStartTlsHoldsForLocalhostOnly)
{
    for (const Protocol& protocol : kProtocols) {
        SCOPED_TRACE(protocol.name);
        RawClient tls(server.authorityFile());
        ASSERT_TRUE(tls.Connect((server.*protocol.tlsPort)(), true)) << tls.TlsError();
        EXPECT_TRUE(tls.Line().startsWith(protocol.greeting));

        RawClient plain(server.authorityFile());
        ASSERT_TRUE(plain.Connect((server.*protocol.plainPort)(), false));
        EXPECT_TRUE(plain.Line().startsWith(protocol.greeting));
        EXPECT_TRUE(Joined(Capabilities(plain, protocol)).contains(protocol.offer));
        EXPECT_TRUE(plain.Command(protocol.startTls).startsWith(protocol.ready));
        ASSERT_TRUE(plain.StartTls()) << plain.TlsError();
        const QByteArray inside = Joined(Capabilities(plain, protocol));
        EXPECT_FALSE(inside.isEmpty());
        EXPECT_FALSE(inside.contains(protocol.offer)) << "offered again inside TLS";

        // The certificate names "localhost", so the address alone must not pass.
        RawClient byAddress(server.authorityFile());
        ASSERT_TRUE(byAddress.Connect((server.*protocol.plainPort)(), false, kLoopbackAddress));
        byAddress.Line();
        Capabilities(byAddress, protocol);
        byAddress.Command(protocol.startTls);
        EXPECT_FALSE(byAddress.StartTls());
        const QList<QSslError> errors = byAddress.TlsErrors();
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [](const QSslError& e) { return e.error() == QSslError::HostNameMismatch; }));

        RawClient untrusting;
        EXPECT_FALSE(untrusting.Connect((server.*protocol.tlsPort)(), true))
            << "trusted without the authority";
    }
}

TEST_F(DovecotTest, WithoutStartTlsOffersNone)
{
    DovecotServer& bare = DovecotServer::WithoutStartTls();
    EXPECT_EQ(bare.imapsPort(), 0);
    for (const Protocol& protocol : kProtocols) {
        SCOPED_TRACE(protocol.name);
        RawClient plain;
        ASSERT_TRUE(plain.Connect((bare.*protocol.plainPort)(), false));
        EXPECT_TRUE(plain.Line().startsWith(protocol.greeting));
        const QByteArray capabilities = Joined(Capabilities(plain, protocol));
        EXPECT_TRUE(capabilities.contains("PLAIN")) << capabilities.toStdString();
        EXPECT_FALSE(capabilities.contains(protocol.offer)) << capabilities.toStdString();
    }
}

TEST_F(DovecotTest, DeliveredMessagesComeOutOfPop3InOrderAndThePasswordStaysInsideTls)
{
    const TestAccount account = server.NewAccount();
    EXPECT_EQ(account.address, account.user + QStringLiteral("@localhost"));
    const QByteArray first = "Subject: first\r\n\r\nOne.\r\n", second = "Subject: second\r\n\r\nTwo.\r\n";
    server.Deliver(account, first);
    server.Deliver(account, second);
    EXPECT_EQ(server.Messages(account), (std::vector<QByteArray>{first, second}));

    RawClient client(server.authorityFile());
    ASSERT_TRUE(client.Connect(server.pop3Port(), false));
    client.Line();
    ASSERT_TRUE(client.Command("STLS").startsWith("+OK"));
    ASSERT_TRUE(client.StartTls());
    EXPECT_TRUE(client.Command("USER " + account.user.toUtf8()).startsWith("+OK"));
    ASSERT_TRUE(client.Command("PASS " + account.password.toUtf8()).startsWith("+OK"));
    EXPECT_TRUE(client.Command("STAT").startsWith("+OK 2 "));
    client.Send("RETR 2\r\n");
    EXPECT_EQ(client.MultiLine(), (QByteArrayList{"+OK 25 octets", "Subject: second", "", "Two.", "."}));
    EXPECT_TRUE(client.Command("QUIT").startsWith("+OK"));

    EXPECT_TRUE(LoginLine(server.Log(), account).contains("method=PLAIN")) << server.Log().toStdString();
    EXPECT_TRUE(LoginLine(server.Log(), account).contains(", TLS,"));
    EXPECT_FALSE(server.SawPasswordInClear(account));
    EXPECT_EQ(server.Messages(account), (std::vector<QByteArray>{first, second}))
        << "once Dovecot has read them";
}

TEST_F(DovecotTest, APasswordSentWithoutTlsShowsOnTheWire)
{
    DovecotServer& bare = DovecotServer::WithoutStartTls();
    const TestAccount account = bare.NewAccount();
    RawClient client;
    ASSERT_TRUE(client.Connect(bare.submissionPort(), false));
    client.Line();
    client.Send("EHLO test.example\r\n");
    client.SmtpReply();
    EXPECT_TRUE(client.Command("AUTH PLAIN " + PlainAuth(account)).startsWith("235 "));
    client.Command("QUIT");
    client.Close();

    EXPECT_TRUE(bare.SawPasswordInClear(account));
    const QByteArray login = LoginLine(bare.Log(), account);
    EXPECT_TRUE(login.contains("method=PLAIN")) << bare.Log().toStdString();
    EXPECT_FALSE(login.contains(", TLS,"));
}

TEST_F(DovecotTest, ImapCreatesInboxCalvettaAsAChildOfInbox)
{
    const TestAccount account = server.NewAccount();
    RawClient client(server.authorityFile());
    ASSERT_TRUE(client.Connect(server.imapsPort(), true));
    client.Line();
    const QByteArray login =
        client.Command("a LOGIN " + account.user.toUtf8() + ' ' + account.password.toUtf8());
    ASSERT_TRUE(login.startsWith("a OK")) << login.toStdString() << server.Log().toStdString();
    EXPECT_TRUE(client.Command("b CREATE Inbox.Calvetta").startsWith("b OK"));
    client.Send("c LIST \"\" *\r\n");
    EXPECT_TRUE(Joined(client.Tagged("c")).contains("\".\" INBOX.Calvetta"));
    const QByteArray message = "Subject: filed\r\n\r\nKept.\r\n";
    client.Send("d APPEND Inbox.Calvetta {" + QByteArray::number(message.size()) + "+}\r\n" + message +
                "\r\n");
    EXPECT_TRUE(client.Tagged("d").last().startsWith("d OK"));
    client.Command("e LOGOUT");

    EXPECT_EQ(server.Messages(account, QStringLiteral("Inbox.Calvetta")), (std::vector<QByteArray>{message}));
    EXPECT_TRUE(server.Messages(account).empty());
}

TEST_F(DovecotTest, SubmissionRelaysAnAuthenticatedMessage)
{
    const TestAccount account = server.NewAccount();
    RawClient client(server.authorityFile());
    ASSERT_TRUE(client.Connect(server.submissionPort(), false));
    client.Line();
    client.Send("EHLO test.example\r\n");
    client.SmtpReply();
    ASSERT_TRUE(client.Command("STARTTLS").startsWith("220 "));
    ASSERT_TRUE(client.StartTls());
    client.Send("EHLO test.example\r\n");
    EXPECT_TRUE(Joined(client.SmtpReply()).contains("AUTH PLAIN LOGIN"));
    ASSERT_TRUE(client.Command("AUTH PLAIN " + PlainAuth(account)).startsWith("235 "));
    EXPECT_TRUE(client.Command("MAIL FROM:<" + account.address.toUtf8() + ">").startsWith("250 "));
    EXPECT_TRUE(client.Command("RCPT TO:<reader@example.test>").startsWith("250 "));
    EXPECT_TRUE(client.Command("DATA").startsWith("354 "));
    EXPECT_TRUE(client.Command("Subject: relayed\r\n\r\n..a dot\r\n.").startsWith("250 "));
    client.Command("QUIT");

    const std::vector<DovecotServer::Relayed> relayed = server.RelayedMessages();
    ASSERT_FALSE(relayed.empty());
    EXPECT_EQ(relayed.back().sender, account.address);
    EXPECT_EQ(relayed.back().recipient, QStringLiteral("reader@example.test"));
    EXPECT_TRUE(relayed.back().message.endsWith("Subject: relayed\n\n.a dot\n"))
        << relayed.back().message.toStdString();
    EXPECT_TRUE(LoginLine(server.Log(), account).contains(", TLS,"));
}

TEST(SmtpSinkTest, TakesMessagesAndKeepsTheirEnvelopesInOrder)
{
    SmtpSink sink;
    RawClient client;
    ASSERT_TRUE(client.Connect(sink.port(), false));
    EXPECT_TRUE(client.Line().startsWith("220 "));
    client.Send("EHLO test.example\r\n");
    EXPECT_EQ(client.SmtpReply().last(), "250 ") << "smtp-sink ends its EHLO reply with a bare 250";
    for (const char* subject : {"one", "two"}) {
        EXPECT_TRUE(client.Command("MAIL FROM:<list@example.test>").startsWith("250 "));
        EXPECT_TRUE(client.Command("RCPT TO:<a@example.test>").startsWith("250 "));
        EXPECT_TRUE(client.Command("RCPT TO:<b@example.test>").startsWith("250 "));
        EXPECT_TRUE(client.Command("DATA").startsWith("354 "));
        EXPECT_TRUE(
            client.Command("Subject: " + QByteArray(subject) + "\r\n\r\nBody\r\n.").startsWith("250 "));
    }
    client.Command("QUIT");

    const std::vector<SinkMessage> messages = sink.ParsedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].sender, QStringLiteral("list@example.test"));
    EXPECT_EQ(messages[0].recipients,
              (QStringList{QStringLiteral("a@example.test"), QStringLiteral("b@example.test")}));
    EXPECT_EQ(messages[0].message, "Subject: one\n\nBody\n");
    EXPECT_EQ(messages[1].message, "Subject: two\n\nBody\n");
    EXPECT_TRUE(sink.Messages()[0].startsWith("X-Client-Addr: 127.0.0.1\n"));
}

// A script and a client that either follows it or strays; the verdict says where.
TEST(ScriptedServerTest, FollowsTheScriptAndSaysWhereTheClientStrayed)
{
    using S = ScriptedServer;
    const std::vector<S::Step> script = {S::Send("220 hello"), S::Expect("EHLO .*"), S::Send("250 ok"),
                                         S::Expect("DATA"),    S::Send("354 go"),    S::ExpectMessage(),
                                         S::Send("250 taken"), S::Expect("QUIT"),    S::Send("221 bye")};
    struct Case
    {
        const char* name;
        QByteArrayList lines; // sent one by one, each after reading a reply
        QString mismatch;
    };
    const Case cases[] = {
        {"follows", {"EHLO me", "DATA", "Subject: x\r\n\r\n.", "QUIT"}, {}},
        {"strays",
         {"EHLO me", "RSET"},
         QStringLiteral("connection 1, step 4 (expect \"DATA\"): got \"RSET\"")},
        {"hangs up",
         {"EHLO me"},
         QStringLiteral("connection 1, step 4 (expect \"DATA\"): the client hung up")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedServer server(script);
        {
            RawClient client;
            ASSERT_TRUE(client.Connect(server.port(), false, kLoopbackAddress));
            EXPECT_EQ(client.Line(), "220 hello");
            for (const QByteArray& line : test.lines)
                client.Command(line);
            if (test.mismatch.isEmpty()) {
                client.Line();
                EXPECT_TRUE(client.Ended()) << "closed at the end of the script";
            }
        }
        EXPECT_EQ(server.Mismatch(), test.mismatch);
        EXPECT_EQ(server.Received(), test.lines.join("\r\n") + "\r\n");
    }
}

TEST(ScriptedServerTest, CutsStaysSilentAndSendsALineWithoutEnd)
{
    using S = ScriptedServer;
    {
        ScriptedServer server({S::Send("220 hello"), S::Cut()}, 2);
        for (int connection = 0; connection < 2; ++connection) {
            RawClient client;
            ASSERT_TRUE(client.Connect(server.port(), false, kLoopbackAddress));
            EXPECT_EQ(client.Line(), "220 hello");
            client.Line();
            EXPECT_TRUE(client.Ended()) << "cut";
        }
        EXPECT_EQ(server.Mismatch(), QString());
    }
    {
        // The silence would last a minute, but ends when the client gives up.
        ScriptedServer server({S::Silence(1min), S::Send("too late")});
        RawClient client;
        ASSERT_TRUE(client.Connect(server.port(), false, kLoopbackAddress));
        client.Send("NOOP\r\n");
        client.Close();
        EXPECT_EQ(server.Received(), "NOOP\r\n");
        EXPECT_EQ(server.Mismatch(),
                  QStringLiteral("connection 1, step 2 (send \"too late\"): the client hung up"));
    }
    {
        ScriptedServer server({S::Send("+OK hi"), S::Endless()});
        RawClient client;
        ASSERT_TRUE(client.Connect(server.port(), false, kLoopbackAddress));
        EXPECT_EQ(client.Line(), "+OK hi");
        constexpr qsizetype kEnough = 2 * 1024 * 1024;
        const QByteArray line = client.Bytes(kEnough);
        EXPECT_EQ(line.size(), kEnough);
        EXPECT_FALSE(line.contains('\n'));
        client.Close();
        EXPECT_EQ(server.Mismatch(), QString()) << "hanging up on an endless line is what a client should do";
    }
}

} // namespace
} // namespace calvetta::testing
