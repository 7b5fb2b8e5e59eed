// POP3: the mail object's mailbox session against a real Dovecot, and the client against a scripted
// server that misbehaves.
#include "mail/kit/kit_mailer.h"
#include "mail/kit/pop3_client.h"
#include "support/mail_servers.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

using namespace std::chrono_literals;
using testing::DovecotServer;
using testing::ScriptedServer;
using testing::TestAccount;

constexpr int kHeaderBodyLines = 2;
constexpr auto kShortTimeout = 1s;
const QString kPassword = QStringLiteral("pop-secret-4711");

DovecotServer& Dovecot()
{
    return DovecotServer::Shared().Trusted();
}

// A message whose body holds lines that POP3 must dot-stuff, so that unstuffing shows in every answer.
QByteArray Message(int number)
{
    const QByteArray n = QByteArray::number(number);
    return "From: Sender " + n + " <sender" + n + "@example.org>\r\n" + "To: list@localhost\r\n" +
           "Subject: Message " + n + "\r\n" + "Message-ID: <" + n + "@example.org>\r\n" + "\r\n" +
           "First line of " + n + "\r\n" + ".A line that starts with a dot\r\n" + "..two dots\r\n" +
           "Last line\r\n";
}

QByteArray HeaderOf(const QByteArray& message)
{
    return message.left(message.indexOf("\r\n\r\n") + 4);
}

std::vector<QByteArray> DeliverMessages(DovecotServer& server, const TestAccount& account, int count)
{
    std::vector<QByteArray> messages;
    for (int number = 1; number <= count; ++number) {
        messages.push_back(Message(number));
        server.Deliver(account, messages.back());
    }
    return messages;
}

void UsePop3(KitMailer& mailer, const TestAccount& account, quint16 port, bool ssl)
{
    mailer.SetPopHost(QLatin1String(testing::kMailHost));
    mailer.SetPopPort(port);
    mailer.SetPopSsl(ssl);
    mailer.SetPopUsername(account.user);
    mailer.SetPopPassword(account.password);
}

// The mail object adds the message's UIDL as a field; without it the source is the server's.
QByteArray WithoutUidl(QByteArray source, const QString& uidl)
{
    return source.replace("X-UIDL: " + uidl.toUtf8() + "\r\n", "");
}

struct MailboxKind
{
    const char* name;
    bool ssl;
    quint16 (DovecotServer::*port)() const;
};

constexpr MailboxKind kMailboxKinds[] = {
    {"POP3 plain", false, &DovecotServer::pop3Port},
    {"POP3 over TLS", true, &DovecotServer::pop3sPort},
};

TEST(Pop3Mailbox, GivesHeadersWithTheirUidlAndWholeMessagesAsTheyWereDelivered)
{
    DovecotServer& server = Dovecot();
    for (const MailboxKind& kind : kMailboxKinds) {
        SCOPED_TRACE(kind.name);
        const TestAccount account = server.NewAccount();
        const auto messages = DeliverMessages(server, account, 3);
        KitMailer mailer;
        UsePop3(mailer, account, (server.*kind.port)(), kind.ssl);
        ASSERT_TRUE(mailer.VerifyPopLogin()) << mailer.LastErrorText().toStdString();

        const auto bundle = mailer.GetAllHeaders(kHeaderBodyLines);
        ASSERT_TRUE(bundle) << mailer.LastErrorText().toStdString();
        ASSERT_EQ(bundle->MessageCount(), 3);
        QStringList uidls;
        for (int i = 0; i < bundle->MessageCount(); ++i) {
            const auto header = bundle->GetEmail(i);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->Subject(), QStringLiteral("Message %1").arg(i + 1)); // oldest first
            EXPECT_FALSE(header->Uidl().isEmpty());
            EXPECT_EQ(header->Header(QStringLiteral("X-UIDL")), header->Uidl());
            uidls << header->Uidl();
            // The header and two body lines, unstuffed, and nothing after them.
            const QByteArray top = WithoutUidl(header->GetMime(), header->Uidl());
            EXPECT_EQ(top, HeaderOf(messages[i]) + "First line of " + QByteArray::number(i + 1) +
                               "\r\n.A line that starts with a dot\r\n");

            const auto full = mailer.GetFullEmail(*header);
            ASSERT_TRUE(full) << mailer.LastErrorText().toStdString();
            EXPECT_EQ(full->Uidl(), header->Uidl());
            EXPECT_EQ(WithoutUidl(full->GetMime(), full->Uidl()), messages[i]);
        }
        uidls.removeDuplicates();
        EXPECT_EQ(uidls.size(), 3);
        mailer.Pop3EndSession();
        EXPECT_EQ(mailer.LastErrorText(), QString());
        EXPECT_EQ(server.Messages(account).size(), 3u); // reading deletes nothing
    }
}

TEST(Pop3Mailbox, FetchesAtMostMaxCountHeadersOldestFirst)
{
    DovecotServer& server = Dovecot();
    const TestAccount account = server.NewAccount();
    DeliverMessages(server, account, 5);
    KitMailer mailer;
    UsePop3(mailer, account, server.pop3Port(), false);
    mailer.SetMaxCount(2);

    const auto bundle = mailer.GetAllHeaders(0);
    ASSERT_TRUE(bundle) << mailer.LastErrorText().toStdString();
    ASSERT_EQ(bundle->MessageCount(), 2);
    EXPECT_EQ(bundle->GetEmail(0)->Subject(), QStringLiteral("Message 1"));
    EXPECT_EQ(bundle->GetEmail(1)->Subject(), QStringLiteral("Message 2"));
    mailer.Pop3EndSession();
}

TEST(Pop3Mailbox, DeletesEveryQueuedMessageOrNone)
{
    DovecotServer& server = Dovecot();
    const TestAccount account = server.NewAccount();
    const auto messages = DeliverMessages(server, account, 3);
    KitMailer mailer;
    UsePop3(mailer, account, server.pop3Port(), false);
    mailer.SetImmediateDelete(true);

    // One id that the mailbox does not hold spoils the batch: the caller then keeps every message.
    auto bundle = mailer.GetAllHeaders(0);
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(mailer.DeleteMultiple({bundle->GetEmail(0)->Uidl(), QStringLiteral("no-such-uidl")}));
    EXPECT_TRUE(mailer.LastErrorText().contains(QStringLiteral("no-such-uidl")));
    mailer.Pop3EndSession();
    EXPECT_EQ(server.Messages(account).size(), 3u);

    // With immediate deletion the QUIT comes at once; a message queued twice is deleted once.
    bundle = mailer.GetAllHeaders(0);
    ASSERT_TRUE(bundle);
    const QString first = bundle->GetEmail(0)->Uidl();
    const QString third = bundle->GetEmail(2)->Uidl();
    EXPECT_TRUE(mailer.DeleteMultiple({first, third, first})) << mailer.LastErrorText().toStdString();
    EXPECT_EQ(server.Messages(account), std::vector<QByteArray>{messages[1]});
    mailer.Pop3EndSession();

    // Without it the deletion stands once the session ends.
    mailer.SetImmediateDelete(false);
    bundle = mailer.GetAllHeaders(0);
    ASSERT_TRUE(bundle);
    ASSERT_EQ(bundle->MessageCount(), 1);
    EXPECT_TRUE(mailer.DeleteMultiple({bundle->GetEmail(0)->Uidl()}));
    EXPECT_EQ(server.Messages(account).size(), 1u);
    mailer.Pop3EndSession();
    EXPECT_TRUE(server.Messages(account).empty());
}

TEST(Pop3Client, SecuresAPlainConnectionWithStlsAndReadsTheMessageByteForByte)
{
    DovecotServer& server = Dovecot();
    const TestAccount account = server.NewAccount();
    const auto messages = DeliverMessages(server, account, 1);
    KitLog log;
    Pop3Client client(log);
    ASSERT_TRUE(client.Open({QLatin1String(testing::kMailHost), server.pop3Port(), Transport::StartTls},
                            account.user, account.password))
        << log.Text().toStdString();
    EXPECT_TRUE(client.IsEncrypted());

    const auto size = client.Stat();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->messages, 1);
    EXPECT_EQ(size->bytes, messages[0].size());
    const auto listing = client.Uidl();
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 1u);
    EXPECT_EQ(client.NumberOf(listing->front().uidl), 1);
    EXPECT_EQ(client.Top(1, 0), HeaderOf(messages[0]));
    EXPECT_EQ(client.Retr(1), messages[0]);
    EXPECT_FALSE(client.Retr(2)); // a refusal, and the session goes on
    EXPECT_TRUE(log.Text().contains(QLatin1String(marker::PopReply) + QStringLiteral("-ERR")));
    EXPECT_TRUE(client.Quit());
    EXPECT_FALSE(log.Text().contains(account.password));
}

TEST(Pop3Mailbox, RefusedLoginsAndInsecureConnectionsFailWithTheirMarkers)
{
    DovecotServer& server = Dovecot();
    const TestAccount account = server.NewAccount();
    KitMailer mailer;

    UsePop3(mailer, account, server.pop3Port(), false);
    mailer.SetPopPassword(kPassword);
    EXPECT_FALSE(mailer.VerifyPopLogin());
    EXPECT_TRUE(mailer.LastErrorText().contains(QLatin1String(marker::AuthFailed)));
    EXPECT_FALSE(mailer.LastErrorText().contains(kPassword));
    EXPECT_EQ(mailer.LastFailure(), Failure::Permanent);
    EXPECT_FALSE(mailer.GetAllHeaders(kHeaderBodyLines));

    // The certificate names "localhost", not the address.
    UsePop3(mailer, account, server.pop3sPort(), true);
    mailer.SetPopHost(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(mailer.VerifyPopLogin());
    EXPECT_TRUE(mailer.LastErrorText().contains(QLatin1String(marker::ConnectFailed)));
    EXPECT_TRUE(mailer.LastErrorText().contains(QStringLiteral("host name"), Qt::CaseInsensitive));

    // A server that cannot secure the connection never sees the password.
    DovecotServer& insecure = DovecotServer::WithoutStartTls().Trusted();
    const TestAccount other = insecure.NewAccount();
    KitLog log;
    Pop3Client client(log);
    EXPECT_FALSE(client.Open({QLatin1String(testing::kMailHost), insecure.pop3Port(), Transport::StartTls},
                             other.user, other.password));
    EXPECT_FALSE(client.IsOpen());
    EXPECT_FALSE(insecure.SawPasswordInClear(other));
}

// --- a scripted server that misbehaves

struct RudeCase
{
    const char* name;
    std::vector<ScriptedServer::Step> script;
    Transport transport;
    const char* logged; // what the log must hold
};

std::vector<RudeCase> RudeCases()
{
    using S = ScriptedServer;
    const auto greeted = [](std::vector<S::Step> rest) {
        std::vector<S::Step> script{S::Send("+OK ready"), S::Expect("USER bob"), S::Send("+OK"),
                                    S::Expect("PASS .*"), S::Send("+OK logged in")};
        script.insert(script.end(), rest.begin(), rest.end());
        return script;
    };
    // Lines of a message longer than any that is read, with no end in sight.
    const QByteArray line = QByteArray(998, 'x') + "\r\n";
    const QByteArray overlong = line.repeated(kMaxPop3AnswerBytes / line.size() + 1);
    return {
        {"silence instead of a greeting", {S::Silence(3s)}, Transport::Plain, marker::Timeout},
        {"cut after the greeting", {S::Send("+OK ready"), S::Cut()}, Transport::Plain, "closed"},
        {"an endless line", {S::Endless()}, Transport::Plain, "longer than"},
        {"no POP3 at all",
         {S::Send("220 smtp.example.org ESMTP")},
         Transport::Plain,
         "not a POP3 status line"},
        {"STLS refused",
         {S::Send("+OK ready"), S::Expect("STLS"), S::Send("-ERR not here")},
         Transport::StartTls,
         "PopCmdResp: -ERR not here"},
        {"password refused",
         {S::Send("+OK ready"), S::Expect("USER bob"), S::Send("+OK"), S::Expect("PASS .*"),
          S::Send("-ERR [AUTH] Invalid login")},
         Transport::Plain,
         marker::AuthFailed},
        {"cut inside the message",
         greeted({S::Expect("RETR 1"), S::Send("+OK 200 octets"), S::Send("Subject: half"), S::Cut()}),
         Transport::Plain, "closed"},
        {"a message without end", greeted({S::Expect("RETR 1"), S::Send("+OK"), S::SendRaw(overlong)}),
         Transport::Plain, "longer than"},
        {"silence inside the message",
         greeted({S::Expect("RETR 1"), S::Send("+OK 200 octets"), S::Send("Subject: half"), S::Silence(3s)}),
         Transport::Plain, marker::Timeout},
    };
}

TEST(Pop3Client, EveryRudeServerEndsInACleanErrorWithinTheTimeout)
{
    for (const RudeCase& rude : RudeCases()) {
        SCOPED_TRACE(rude.name);
        ScriptedServer server(rude.script);
        KitLog log;
        Pop3Client client(log);
        const ConnectionSettings settings{QStringLiteral("127.0.0.1"), server.port(), rude.transport,
                                          kShortTimeout, kShortTimeout};
        EXPECT_FALSE(client.Open(settings, QStringLiteral("bob"), kPassword) && client.Retr(1));
        EXPECT_TRUE(log.Text().contains(QLatin1String(rude.logged))) << log.Text().toStdString();
        EXPECT_FALSE(log.Text().contains(kPassword));
        EXPECT_NE(client.LastFailure(), Failure::None);
        if (rude.transport == Transport::StartTls) {
            EXPECT_FALSE(server.Received().contains("PASS"));
        }
    }
}

TEST(Pop3Client, TellsATemporaryRefusalFromAPermanentOne)
{
    using S = ScriptedServer;
    const struct
    {
        const char* refusal;
        Failure failure;
    } cases[] = {
        {"-ERR [IN-USE] Mailbox locked by another session", Failure::Temporary},
        {"-ERR [SYS/TEMP] Try again later", Failure::Temporary},
        {"-ERR [AUTH] Invalid login", Failure::Permanent},
    };
    for (const auto& refusal : cases) {
        SCOPED_TRACE(refusal.refusal);
        ScriptedServer server({S::Send("+OK ready"), S::Expect("USER bob"), S::Send("+OK"),
                               S::Expect("PASS .*"), S::Send(refusal.refusal)});
        KitLog log;
        Pop3Client client(log);
        EXPECT_FALSE(client.Open(
            {QStringLiteral("127.0.0.1"), server.port(), Transport::Plain, kShortTimeout, kShortTimeout},
            QStringLiteral("bob"), kPassword));
        EXPECT_EQ(client.LastFailure(), refusal.failure);
        EXPECT_EQ(client.LastReply(), QLatin1String(refusal.refusal));
    }
}

TEST(Pop3Client, SendsNoValueThatHoldsALineBreak)
{
    using S = ScriptedServer;
    ScriptedServer server({S::Send("+OK ready")});
    KitLog log;
    Pop3Client client(log);
    EXPECT_FALSE(client.Open(
        {QStringLiteral("127.0.0.1"), server.port(), Transport::Plain, kShortTimeout, kShortTimeout},
        QStringLiteral("bob\r\nDELE 1"), kPassword));
    EXPECT_TRUE(log.Text().contains(QLatin1String(marker::AuthFailed)));
    EXPECT_FALSE(server.Received().contains("DELE"));
    EXPECT_FALSE(server.Received().contains("USER"));
}

} // namespace
} // namespace calvetta::mail
