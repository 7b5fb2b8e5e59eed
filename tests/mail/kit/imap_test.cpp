// IMAP: the kit's client through a mailbox session against a real Dovecot, and against a scripted server
// that misbehaves.
#include "mail/kit/kit_imap.h"
#include "support/mail_servers.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

using namespace std::chrono_literals;
using testing::DovecotServer;
using testing::ScriptedServer;
using testing::TestAccount;

constexpr std::chrono::seconds kShortTimeout = 1s;
const QString kProcessed = QStringLiteral("Inbox.Calvetta");
const QString kDeleted = QStringLiteral("Deleted");
const QString kPassword = QStringLiteral("imap-secret-4711");

DovecotServer& Dovecot()
{
    return DovecotServer::Shared().Trusted();
}

QByteArray Message(int number)
{
    const QByteArray n = QByteArray::number(number);
    return "From: Sender " + n + " <sender" + n + "@example.org>\r\n" + "To: list@localhost\r\n" +
           "Subject: Message " + n + "\r\n" + "Message-ID: <" + n + "@example.org>\r\n" + "\r\n" +
           "Body of " + n + "\r\n" + ".A line that starts with a dot\r\n";
}

struct MailboxKind
{
    const char* name;
    bool ssl, startTls;
    quint16 (DovecotServer::*port)() const;
};

constexpr MailboxKind kMailboxKinds[] = {
    {"IMAP plain", false, false, &DovecotServer::imapPort},
    {"IMAP over TLS", true, false, &DovecotServer::imapsPort},
    {"IMAP with StartTLS", false, true, &DovecotServer::imapPort},
};

std::unique_ptr<KitImap> Client(const MailboxKind& kind, quint16 port)
{
    auto imap = std::make_unique<KitImap>();
    imap->SetPort(port);
    imap->SetSsl(kind.ssl);
    imap->SetStartTls(kind.startTls);
    return imap;
}

// The flags of a message as the server has them now.
QStringList FlagsOf(KitImap& imap, quint32 uid)
{
    const auto message = imap.FetchSingle(uid, true);
    return message ? message->ImapFlags() : QStringList{QStringLiteral("(no message)")};
}

// The session of a list: make the processing folder, read the inbox, move the first message there.
TEST(ImapMailbox, MovesAMessageIntoTheProcessingFolderOnEveryTransport)
{
    DovecotServer& server = Dovecot();
    for (const MailboxKind& kind : kMailboxKinds) {
        SCOPED_TRACE(kind.name);
        const TestAccount account = server.NewAccount();
        server.Deliver(account, Message(1));
        server.Deliver(account, Message(2));
        const auto imap = Client(kind, (server.*kind.port)());
        ASSERT_TRUE(imap->Connect(QLatin1String(testing::kMailHost))) << imap->LastErrorText().toStdString();
        EXPECT_FALSE(imap->SendRawCommand(QStringLiteral("ID (\"GUID\" \"1\")")).isEmpty());
        ASSERT_TRUE(imap->Login(account.user, account.password)) << imap->LastErrorText().toStdString();
        EXPECT_TRUE(imap->CreateMailbox(kProcessed)) << imap->LastErrorText().toStdString();
        EXPECT_FALSE(imap->CreateMailbox(kProcessed)); // it exists now
        ASSERT_TRUE(imap->SelectMailbox(QStringLiteral("Inbox")));
        ASSERT_EQ(imap->NumMessages(), 2);

        // Asking for more than the folder holds gives what it holds.
        const auto headers = imap->FetchSequenceHeaders(1, 10);
        ASSERT_TRUE(headers) << imap->LastErrorText().toStdString();
        ASSERT_EQ(headers->MessageCount(), 2);
        const auto first = headers->GetEmail(0);
        EXPECT_EQ(first->Subject(), QStringLiteral("Message 1"));
        EXPECT_EQ(headers->GetEmail(1)->Subject(), QStringLiteral("Message 2"));
        EXPECT_NE(first->GetImapUid(), 0u);
        EXPECT_LT(first->GetImapUid(), headers->GetEmail(1)->GetImapUid());
        EXPECT_FALSE(imap->GetMailFlag(*first, kDeleted));

        const auto whole = imap->FetchSingle(first->GetImapUid(), true);
        ASSERT_TRUE(whole) << imap->LastErrorText().toStdString();
        EXPECT_EQ(whole->GetMime(), Message(1));
        EXPECT_EQ(whole->GetImapUid(), first->GetImapUid());
        // Reading peeks: the message is not marked seen.
        EXPECT_FALSE(FlagsOf(*imap, first->GetImapUid()).contains(QStringLiteral("\\Seen")));

        ASSERT_TRUE(imap->Copy(first->GetImapUid(), true, kProcessed)) << imap->LastErrorText().toStdString();
        ASSERT_TRUE(imap->SetMailFlag(*first, kDeleted, true)) << imap->LastErrorText().toStdString();
        EXPECT_TRUE(FlagsOf(*imap, first->GetImapUid()).contains(QStringLiteral("\\Deleted")));
        EXPECT_TRUE(imap->ExpungeAndClose()) << imap->LastErrorText().toStdString();
        imap->Disconnect();
        EXPECT_FALSE(imap->IsConnected());
        EXPECT_EQ(imap->LastErrorText(), QString());

        EXPECT_EQ(server.Messages(account), std::vector<QByteArray>{Message(2)});
        EXPECT_EQ(server.Messages(account, kProcessed), std::vector<QByteArray>{Message(1)});
    }
}

TEST(ImapMailbox, AFlagCanBeTakenOffAgain)
{
    DovecotServer& server = Dovecot();
    const TestAccount account = server.NewAccount();
    server.Deliver(account, Message(1));
    KitImap imap;
    imap.SetPort(server.imapPort());
    ASSERT_TRUE(imap.Connect(QLatin1String(testing::kMailHost)));
    ASSERT_TRUE(imap.Login(account.user, account.password));
    ASSERT_TRUE(imap.SelectMailbox(QStringLiteral("INBOX")));
    const auto headers = imap.FetchSequenceHeaders(1, 1);
    ASSERT_TRUE(headers && headers->MessageCount() == 1);
    const auto message = headers->GetEmail(0);
    for (const bool on : {true, false}) {
        ASSERT_TRUE(imap.SetMailFlag(*message, QStringLiteral("Flagged"), on));
        KitEmail now;
        now.SetImapFlags(FlagsOf(imap, message->GetImapUid()));
        EXPECT_EQ(imap.GetMailFlag(now, QStringLiteral("\\Flagged")), on);
    }
    EXPECT_FALSE(imap.SetMailFlag(*message, QStringLiteral("no good"), true)); // not an atom
    EXPECT_FALSE(imap.FetchSingle(message->GetImapUid() + 100, true));
    EXPECT_TRUE(imap.LastErrorText().contains(QLatin1String(marker::ServerResponse)));
}

TEST(ImapMailbox, RefusedLoginsAndInsecureConnectionsFailWithTheirMarkers)
{
    DovecotServer& server = Dovecot();
    const TestAccount account = server.NewAccount();

    KitImap wrong;
    wrong.SetPort(server.imapPort());
    ASSERT_TRUE(wrong.Connect(QLatin1String(testing::kMailHost)));
    EXPECT_FALSE(wrong.Login(account.user, kPassword));
    EXPECT_TRUE(wrong.LastErrorText().contains(QLatin1String(marker::LoginResponse)));
    EXPECT_TRUE(wrong.LastErrorText().contains(QLatin1String(marker::AuthFailed)));
    EXPECT_TRUE(wrong.LastErrorText().contains(QStringLiteral("[AUTHENTICATIONFAILED]")));
    EXPECT_FALSE(wrong.LastErrorText().contains(kPassword));
    EXPECT_FALSE(wrong.SelectMailbox(QStringLiteral("INBOX"))); // not logged in
    EXPECT_TRUE(wrong.LastErrorText().contains(QLatin1String(marker::ServerResponse)));

    // The certificate names "localhost", not the address.
    KitImap byAddress;
    byAddress.SetPort(server.imapsPort());
    byAddress.SetSsl(true);
    EXPECT_FALSE(byAddress.Connect(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(byAddress.LastErrorText().contains(QLatin1String(marker::ConnectFailed)));
    EXPECT_TRUE(byAddress.LastErrorText().contains(QStringLiteral("host name"), Qt::CaseInsensitive));

    // Without STARTTLS the session ends before the password could be sent.
    DovecotServer& insecure = DovecotServer::WithoutStartTls().Trusted();
    const TestAccount other = insecure.NewAccount();
    KitImap plain;
    plain.SetPort(insecure.imapPort());
    plain.SetStartTls(true);
    EXPECT_FALSE(plain.Connect(QLatin1String(testing::kMailHost)));
    EXPECT_TRUE(plain.LastErrorText().contains(QLatin1String(marker::ServerResponse)));
    EXPECT_FALSE(plain.Login(other.user, other.password));
    EXPECT_FALSE(insecure.SawPasswordInClear(other));
}

// --- a scripted server: tags are k1, k2, ... in the order of the commands

using S = ScriptedServer;

std::vector<S::Step> LoggedIn(std::vector<S::Step> rest)
{
    std::vector<S::Step> script{S::Send("* OK ready"), S::Expect("k1 LOGIN \"bob\" \".*\""),
                                S::Send("k1 OK logged in")};
    script.insert(script.end(), rest.begin(), rest.end());
    return script;
}

std::vector<S::Step> Selected(std::vector<S::Step> rest)
{
    return LoggedIn([&] {
        std::vector<S::Step> script{S::Expect("k2 SELECT \"Inbox\""), S::Send("* 1 EXISTS"),
                                    S::Send("k2 OK [READ-WRITE] selected")};
        script.insert(script.end(), rest.begin(), rest.end());
        return script;
    }());
}

struct RudeCase
{
    const char* name;
    std::vector<S::Step> script;
    bool startTls;
    const char* logged; // what the log must hold
};

std::vector<RudeCase> RudeCases()
{
    const QByteArray hugeLiteral =
        "* 1 FETCH (UID 7 BODY[HEADER] {" + QByteArray::number(100 << 20) + "}\r\n";
    return {
        {"silence instead of a greeting", {S::Silence(3s)}, false, marker::Timeout},
        {"cut after the login", LoggedIn({S::Expect("k2 SELECT .*"), S::Cut()}), false, "closed"},
        {"an endless line", {S::Endless()}, false, "longer than"},
        {"a greeting of goodbye", {S::Send("* BYE too busy")}, false, "serverResponse: * BYE too busy"},
        {"STARTTLS refused",
         {S::Send("* OK ready"), S::Expect("k1 STARTTLS"), S::Send("k1 BAD unknown command")},
         true,
         "serverResponse: BAD unknown command"},
        {"login refused",
         {S::Send("* OK ready"), S::Expect("k1 LOGIN .*"), S::Send("k1 NO [AUTHENTICATIONFAILED] Invalid")},
         false,
         "loginResponse: NO [AUTHENTICATIONFAILED] Invalid"},
        {"an oversized literal",
         Selected({S::Expect("k3 FETCH 1:1 \\(UID FLAGS BODY.PEEK\\[HEADER\\]\\)"), S::SendRaw(hugeLiteral)}),
         false, "more than the"},
        {"silence inside a literal",
         Selected({S::Expect("k3 FETCH .*"), S::SendRaw("* 1 FETCH (UID 7 BODY[HEADER] {500}\r\nSubject: x"),
                   S::Silence(3s)}),
         false, marker::Timeout},
        {"a go-ahead for nothing", Selected({S::Expect("k3 FETCH .*"), S::Send("+ go on")}), false,
         "asks for more than the command holds"},
        {"a refused fetch", Selected({S::Expect("k3 FETCH .*"), S::Send("k3 NO [SERVERBUG] broken")}), false,
         "serverResponse: NO [SERVERBUG] broken"},
    };
}

TEST(ImapClient, EveryRudeServerEndsInACleanErrorWithinTheTimeout)
{
    for (const RudeCase& rude : RudeCases()) {
        SCOPED_TRACE(rude.name);
        ScriptedServer server(rude.script);
        KitImap imap;
        imap.SetPort(server.port());
        imap.SetStartTls(rude.startTls);
        imap.SetConnectTimeout(kShortTimeout);
        imap.SetReadTimeout(kShortTimeout);
        const bool fetched = imap.Connect(QStringLiteral("127.0.0.1")) &&
                             imap.Login(QStringLiteral("bob"), kPassword) &&
                             imap.SelectMailbox(QStringLiteral("Inbox")) && imap.FetchSequenceHeaders(1, 1);
        const QString log = imap.LastErrorText();
        EXPECT_FALSE(fetched);
        EXPECT_TRUE(log.contains(QLatin1String(rude.logged))) << log.toStdString();
        EXPECT_FALSE(log.contains(kPassword));
        if (rude.startTls) {
            EXPECT_FALSE(server.Received().contains("LOGIN"));
        }
    }
}

// Untagged responses may come before any reply, a password that a quoted string cannot carry goes as a
// literal after the server's go-ahead, and fetched values come as literals and quoted strings. A list
// nested deeper than any real answer is passed over instead of overflowing the stack.
TEST(ImapClient, ReadsLiteralsAndUntaggedResponsesWhereverTheyCome)
{
    const QString password = QStringLiteral("gr\u00fc\u00dfe \"quoted\"");
    const QByteArray header = "Subject: {3}\r\nFrom: a@b\r\n\r\n";
    ScriptedServer server({
        S::Send("* OK [CAPABILITY IMAP4rev1] ready"),
        S::Expect("k1 LOGIN \"bob\\\\\\\\x\" \\{16\\}"),
        S::Send("* OK [ALERT] maintenance tonight"),
        S::Send("+ go ahead"),
        S::Expect("gr\u00fc\u00dfe \"quoted\""),
        S::Send("k1 OK logged in"),
        S::Expect("k2 SELECT \"&AMQ-rger\""),
        S::Send("* FLAGS (\\Seen \\Deleted)"),
        S::Send("* 2 EXISTS"),
        S::Send("k2 OK selected"),
        S::Expect("k3 FETCH 1:2 \\(UID FLAGS BODY.PEEK\\[HEADER\\]\\)"),
        S::Send("* 3 EXISTS"),
        S::SendRaw("* 2 FETCH (UID 12 FLAGS (\\Deleted) BODY[HEADER] \"Subject: two\")\r\n"),
        S::SendRaw("* 2 FETCH (FLAGS " + QByteArray(100000, '(') + "\r\n"),
        S::SendRaw("* 1 FETCH (UID 11 BODY[HEADER] {" + QByteArray::number(header.size()) + "}\r\n" + header +
                   " FLAGS (\\Seen $Label1))\r\n"),
        S::Send("* 1 FETCH (FLAGS (\\Seen $Label1 \\Flagged))"),
        S::Send("k3 OK done"),
    });
    KitImap imap;
    imap.SetPort(server.port());
    imap.SetReadTimeout(kShortTimeout);
    ASSERT_TRUE(imap.Connect(QStringLiteral("127.0.0.1"))) << imap.LastErrorText().toStdString();
    ASSERT_TRUE(imap.Login(QStringLiteral("bob\\x"), password)) << imap.LastErrorText().toStdString();
    ASSERT_TRUE(imap.SelectMailbox(QStringLiteral("\u00c4rger"))) << imap.LastErrorText().toStdString();
    EXPECT_EQ(imap.NumMessages(), 2);
    const auto headers = imap.FetchSequenceHeaders(1, 2);
    ASSERT_TRUE(headers) << imap.LastErrorText().toStdString();
    EXPECT_EQ(imap.NumMessages(), 3);
    ASSERT_EQ(headers->MessageCount(), 2);
    const auto first = headers->GetEmail(0);
    EXPECT_EQ(first->GetImapUid(), 11u);
    EXPECT_EQ(first->GetMime(), header);
    EXPECT_EQ(first->ImapFlags(), (QStringList{QStringLiteral("\\Seen"), QStringLiteral("$Label1"),
                                               QStringLiteral("\\Flagged")}));
    EXPECT_TRUE(imap.GetMailFlag(*first, QStringLiteral("seen")));
    const auto second = headers->GetEmail(1);
    EXPECT_EQ(second->GetImapUid(), 12u);
    EXPECT_TRUE(imap.GetMailFlag(*second, kDeleted));
    EXPECT_EQ(imap.LastErrorText(), QString());
    EXPECT_EQ(server.Mismatch(), QString());
}

TEST(ImapClient, SendsNoValueThatHoldsALineBreak)
{
    ScriptedServer server({S::Send("* OK ready")});
    KitImap imap;
    imap.SetPort(server.port());
    imap.SetReadTimeout(kShortTimeout);
    ASSERT_TRUE(imap.Connect(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(imap.Login(QStringLiteral("bob"), QStringLiteral("pw\r\nk9 DELETE INBOX")));
    EXPECT_TRUE(imap.LastErrorText().contains(QLatin1String(marker::AuthFailed)));
    EXPECT_TRUE(imap.SendRawCommand(QStringLiteral("NOOP\r\nk9 DELETE INBOX")).isEmpty());
    EXPECT_FALSE(server.Received().contains("DELETE"));
}

} // namespace
} // namespace calvetta::mail
