// Sending mail over SMTP: transcripts against a scripted server that misbehaves on purpose, then
// smtp-sink and Dovecot's submission service in the list's SMTP modes.
#include "mail/kit/kit_email.h"
#include "mail/kit/kit_mailer.h"
#include "mail/kit/smtp_client.h"
#include "support/mail_servers.h"
#include "support/qt_print.h"

#include <chrono>
#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

using namespace std::chrono_literals;
using Step = testing::ScriptedServer::Step;

using testing::ScriptedServer;
const auto Expect = ScriptedServer::Expect;
const auto Send = ScriptedServer::Send;
const auto Endless = ScriptedServer::Endless;
const auto Silence = ScriptedServer::Silence;
const auto Cut = ScriptedServer::Cut;

// ---------------------------------------------------------------------------------------------------
// Building blocks of the scripts: a server that offers PIPELINING and AUTH, and one message going through it.
// ---------------------------------------------------------------------------------------------------

using Script = std::vector<Step>;

Script operator+(Script head, const Script& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const QString kSender = QStringLiteral("list@example.org");
const QString kRecipient = QStringLiteral("member@example.com");
const QByteArray kMessage = "MIME-Version: 1.0\nSubject: hello\n\nbody\n";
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
const Script kBody = {Expect("MIME-Version: 1\\.0"), Expect("Subject: hello"), Expect(""), Expect("body"),
                      Expect("\\.")};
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
// " --" that ends it.
QString QuotedReply(const QString& log)
{
    const qsizetype start = log.lastIndexOf(QLatin1String(marker::SmtpReply));
    if (start < 0)
        return {};
    const QString rest = log.mid(start + qstrlen(marker::SmtpReply));
    return rest.left(rest.indexOf(QLatin1String(" --")));
}

struct Row
{
    const char* story;
    Script script;
    Failure failure;         // Failure::None: the message goes
    const char* logHas = ""; // in the transcript of a failure
    const char* quoted = ""; // in what the error quotes: the server's reply, or the kit's own reason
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
    {"a cut after AUTH",
     kGreeting + kEhlo + Script{Expect("AUTH PLAIN.*"), Cut()},
     Failure::Temporary,
     "",
     "closed",
     {kUser, kPassword}},
    {"a cut inside the pipelined group", kGreeting + kEhlo + kGroup + Script{Send("250 2.1.0 Ok"), Cut()},
     Failure::Temporary, "", "closed"},
    {"a cut after DATA", kGreeting + kEhlo + kGroupAccepted + Script{Cut()}, Failure::Temporary, "",
     "closed"},
    {"a cut after the final dot", kGreeting + kEhlo + kGroupAccepted + kBody + Script{Cut()},
     Failure::Temporary, "", "closed"},
    {"an endless line", {Endless("x")}, Failure::Temporary, "", "longer than"},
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
        ScriptedServer peer(row.script);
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
        EXPECT_EQ(peer.Mismatch(), QString()); // the client went as far as the script, and no further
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
        ScriptedServer next(kGreeting + kEhlo + login + kGroupAccepted + kBody + kQueued + kQuit);
        mailer.SetSmtpPort(next.port());
        EXPECT_TRUE(SendOne(mailer)) << mailer.LastErrorText().toStdString();
        mailer.CloseSmtpConnection();
        EXPECT_EQ(next.Mismatch(), QString());
    }
}

TEST(SmtpTranscript, AFailedQuitLeavesTheMessageSent)
{
    ScriptedServer peer(kDelivery + Script{Expect("QUIT"), Cut()});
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
    ScriptedServer peer(kGreeting + kEhlo + Script{Silence(kLongSilence)});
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
    ScriptedServer peer(kDelivery + Script{Expect("(MAIL|QUIT).*"), Cut()}, 2);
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
    ScriptedServer peer(kGreeting + kEhlo +
                        Script{Expect("MAIL FROM:<list@example\\.org> BODY=8BITMIME"), Expect("RCPT.*"),
                               Expect("DATA"), Send("250 Ok"), Send("250 Ok"), Send("354 go ahead"),
                               Expect("MIME-Version: 1\\.0"), Expect("Content-Type: .*"),
                               Expect("Content-Transfer-Encoding: 8bit"), Expect(""), Expect("Grüße"),
                               Expect("\\.")} +
                        kQueued + kQuit);
    KitMailer mailer;
    Configure(mailer, peer.port());
    EXPECT_TRUE(SendOne(mailer, "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
                                "Content-Transfer-Encoding: 8bit\n\nGrüße\n"))
        << mailer.LastErrorText().toStdString();
    mailer.CloseSmtpConnection();
    EXPECT_EQ(peer.Mismatch(), QString());
}

// A refusal before connecting is told from a try by the port: nothing listens there, so a client that
// tried would have logged so.
constexpr quint16 kNobodyListens = 1;

void ExpectNoConnectionTried(const KitMailer& mailer)
{
    EXPECT_FALSE(mailer.LastErrorText().contains(QLatin1String(marker::NothingListening)))
        << mailer.LastErrorText().toStdString();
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
        KitMailer mailer;
        Configure(mailer, kNobodyListens);
        mailer.SetHeloHostName(c.helo);
        EXPECT_FALSE(mailer.SendMime(c.sender, c.recipient, kMessage));
        EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
        EXPECT_FALSE(mailer.LastErrorText().isEmpty());
        ExpectNoConnectionTried(mailer);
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

TEST(SmtpSinkDelivery, AnOverlongLineLeavesInStandardForm)
{
    testing::SmtpSink sink;
    KitMailer mailer;
    Configure(mailer, sink.port());
    const QByteArray paragraph(kMaxMailLineBytes + 500, 'a');
    ASSERT_TRUE(SendOne(mailer, "MIME-Version: 1.0\nSubject: x\n\n" + paragraph + "\n"))
        << mailer.LastErrorText().toStdString();
    mailer.CloseSmtpConnection();

    const std::vector<testing::SinkMessage> messages = sink.ParsedMessages();
    ASSERT_EQ(messages.size(), 1u);
    for (const QByteArray& line : messages.front().message.split('\n'))
        EXPECT_LE(line.size(), kMaxMailLineBytes);
    EXPECT_TRUE(messages.front().message.contains("Content-Transfer-Encoding: quoted-printable"));
}

// ---------------------------------------------------------------------------------------------------
// The real servers.
// ---------------------------------------------------------------------------------------------------

// A message as the builder hands it over: CR LF line ends, a line that starts with a dot, and a line of
// the longest length that mail allows.
QByteArray NumberedMessage(int number)
{
    return "MIME-Version: 1.0\r\nFrom: List <list@example.org>\r\nTo: <member@example.com>\r\nSubject: "
           "number " +
           QByteArray::number(number) + "\r\n\r\n.a line that starts with a dot\r\n" +
           QByteArray(kMaxMailLineBytes, 'x') + "\r\nlast line\r\n";
}

QByteArray WithLineFeeds(QByteArray message)
{
    return message.replace("\r\n", "\n");
}

TEST(SmtpSinkDelivery, TwoHundredMessagesGoOverOneConnectionIntact)
{
    constexpr int kCount = 200;
    testing::SmtpSink sink;
    KitMailer mailer;
    Configure(mailer, sink.port());
    for (int number = 0; number < kCount; ++number) {
        const QString recipient = QStringLiteral("m%1@example.com").arg(number);
        ASSERT_TRUE(mailer.SendMime(kSender, recipient, NumberedMessage(number)))
            << number << ": " << mailer.LastErrorText().toStdString();
        ASSERT_TRUE(mailer.IsSmtpConnected());
    }
    mailer.CloseSmtpConnection();

    const std::vector<testing::SinkMessage> messages = sink.ParsedMessages();
    ASSERT_EQ(messages.size(), size_t{kCount});
    for (int number = 0; number < kCount; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(messages[number].sender, kSender);
        EXPECT_EQ(messages[number].recipients, QStringList{QStringLiteral("m%1@example.com").arg(number)});
        EXPECT_EQ(messages[number].message, WithLineFeeds(NumberedMessage(number)));
    }
}

TEST(SmtpSinkDelivery, AMessageGoesFromItsFromAddressToItsFirstToAddressOnly)
{
    testing::SmtpSink sink;
    KitMailer mailer;
    Configure(mailer, sink.port());
    KitEmail email;
    ASSERT_TRUE(email.SetFromMimeText("From: \"List, The\" <list@example.org>\r\n"
                                      "To: First <a@example.com>, b@example.com\r\n"
                                      "Cc: c@example.com\r\n"
                                      "Subject: one envelope\r\nMIME-Version: 1.0\r\n\r\nbody\r\n"));
    ASSERT_TRUE(mailer.SendEmail(email)) << mailer.LastErrorText().toStdString();

    KitEmail withoutTo;
    ASSERT_TRUE(withoutTo.SetFromMimeText("From: list@example.org\r\nSubject: nobody\r\n\r\nbody\r\n"));
    EXPECT_FALSE(mailer.SendEmail(withoutTo));
    EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
    mailer.CloseSmtpConnection();

    const std::vector<testing::SinkMessage> messages = sink.ParsedMessages();
    ASSERT_EQ(messages.size(), size_t{1});
    EXPECT_EQ(messages[0].sender, QStringLiteral("list@example.org"));
    EXPECT_EQ(messages[0].recipients, QStringList{QStringLiteral("a@example.com")});
    EXPECT_EQ(messages[0].message, WithLineFeeds(email.GetMime()));
}

// The list's SMTP modes against Dovecot's submission service, which relays what it takes to a sink.
class SmtpSubmission : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing::DovecotServer::Shared().Trusted(); }

    struct Mode
    {
        const char* name;
        quint16 (testing::DovecotServer::*port)() const;
        bool ssl, startTls;
    };
    static constexpr Mode kPlainLogin{"0: plain, with AUTH", &testing::DovecotServer::submissionPort, false,
                                      false};
    static constexpr Mode kTls{"2: TLS", &testing::DovecotServer::submissionsPort, true, false};
    static constexpr Mode kStartTls{"3: StartTLS", &testing::DovecotServer::submissionPort, false, true};

    static void Configure(KitMailer& mailer, testing::DovecotServer& server, const Mode& mode,
                          const testing::TestAccount& account,
                          const QString& host = QLatin1String(testing::kMailHost))
    {
        mailer.SetHeloHostName(QStringLiteral("client.example"));
        mailer.SetSmtpHost(host);
        mailer.SetSmtpPort((server.*mode.port)());
        mailer.SetSmtpSsl(mode.ssl);
        mailer.SetStartTls(mode.startTls);
        mailer.SetSmtpUsername(account.user);
        mailer.SetSmtpPassword(account.password);
        mailer.SetConnectTimeout(kPatience);
        mailer.SetReadTimeout(kPatience);
    }

    static constexpr auto kPatience = 30s;
    const QString kReader = QStringLiteral("reader@example.test");
    testing::DovecotServer& server = testing::DovecotServer::Shared();
};

TEST_F(SmtpSubmission, EachModeLogsInAndDelivers)
{
    for (const Mode& mode : {kPlainLogin, kTls, kStartTls}) {
        SCOPED_TRACE(mode.name);
        const testing::TestAccount account = server.NewAccount();
        KitMailer mailer;
        Configure(mailer, server, mode, account);
        const QByteArray message =
            "MIME-Version: 1.0\r\nSubject: mode " + QByteArray(mode.name) + "\r\n\r\n..two dots\r\n";
        ASSERT_TRUE(mailer.SendMime(account.address, kReader, message))
            << mailer.LastErrorText().toStdString();
        mailer.CloseSmtpConnection();

        const auto relayed = server.RelayedMessages();
        ASSERT_FALSE(relayed.empty());
        EXPECT_EQ(relayed.back().sender, account.address);
        EXPECT_EQ(relayed.back().recipient, kReader);
        EXPECT_TRUE(relayed.back().message.endsWith(WithLineFeeds(message)))
            << relayed.back().message.toStdString();
        if (mode.ssl || mode.startTls) {
            EXPECT_FALSE(server.SawPasswordInClear(account));
        }
    }
}

TEST_F(SmtpSubmission, AWrongPasswordFailsAsALogin)
{
    testing::TestAccount account = server.NewAccount();
    account.password = QStringLiteral("not the password");
    KitMailer mailer;
    Configure(mailer, server, kStartTls, account);
    EXPECT_FALSE(mailer.SendMime(account.address, kReader, kMessage));
    EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
    EXPECT_TRUE(mailer.LastErrorText().contains(QLatin1String(marker::SmtpAuthFailed)))
        << mailer.LastErrorText().toStdString();
    EXPECT_TRUE(QuotedReply(mailer.LastErrorText()).startsWith(QLatin1String("535")))
        << mailer.LastErrorText().toStdString();
    EXPECT_FALSE(mailer.VerifySmtpLogin());
}

TEST_F(SmtpSubmission, VerifyingALoginLeavesTheOpenConnectionAlone)
{
    const testing::TestAccount account = server.NewAccount();
    KitMailer mailer;
    Configure(mailer, server, kTls, account);
    ASSERT_TRUE(mailer.OpenSmtpConnection()) << mailer.LastErrorText().toStdString();
    EXPECT_TRUE(mailer.VerifySmtpLogin()) << mailer.LastErrorText().toStdString();
    EXPECT_TRUE(mailer.IsSmtpConnected());
    EXPECT_TRUE(mailer.SendMime(account.address, kReader, kMessage)) << mailer.LastErrorText().toStdString();
    mailer.CloseSmtpConnection();
    EXPECT_FALSE(mailer.IsSmtpConnected());
}

TEST_F(SmtpSubmission, AnAddressInPlaceOfTheCertificatesNameFailsTheHostCheck)
{
    for (const Mode& mode : {kTls, kStartTls}) {
        SCOPED_TRACE(mode.name);
        const testing::TestAccount account = server.NewAccount();
        KitMailer mailer;
        Configure(mailer, server, mode, account, QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(mailer.SendMime(account.address, kReader, kMessage));
        EXPECT_EQ(mailer.LastFailure(), Failure::Temporary);
        EXPECT_TRUE(QuotedReply(mailer.LastErrorText()).contains(QLatin1String("host name")))
            << mailer.LastErrorText().toStdString();
        EXPECT_FALSE(server.SawPasswordInClear(account));
    }
}

TEST_F(SmtpSubmission, StartTlsThatIsNotOfferedIsNeverSkipped)
{
    testing::DovecotServer& plainOnly = testing::DovecotServer::WithoutStartTls();
    const testing::TestAccount account = plainOnly.NewAccount();
    KitMailer mailer;
    Configure(mailer, plainOnly, kStartTls, account);
    const size_t relayedBefore = plainOnly.RelayedMessages().size();
    const qsizetype wireBefore = plainOnly.Wire().size(); // other tests talk to this server too
    EXPECT_FALSE(mailer.SendMime(account.address, kReader, kMessage));
    EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
    EXPECT_TRUE(QuotedReply(mailer.LastErrorText()).contains(QLatin1String("STARTTLS")))
        << mailer.LastErrorText().toStdString();
    EXPECT_FALSE(plainOnly.SawPasswordInClear(account));
    const QByteArray wire = plainOnly.Wire().mid(wireBefore);
    EXPECT_TRUE(wire.contains("EHLO client.example")) << wire.toStdString();
    EXPECT_FALSE(wire.contains("AUTH")) << wire.toStdString();
    EXPECT_EQ(plainOnly.RelayedMessages().size(), relayedBefore);
}

} // namespace
} // namespace calvetta::mail
