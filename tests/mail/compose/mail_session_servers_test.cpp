// The mail session against the Dovecot that the tests start: each SMTP mode that goes over the network
// delivers a message file, and each way in which a real server refuses ends in the one-line text that
// the service logs, with no password crossing the wire in the clear.
#include "mail/compose/mail_error_text.h"
#include "mail/compose/mail_session.h"
#include "mail/kit/kit_imap.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "support/mail_servers.h"
#include "support/temp_folder.h"

#include <functional>
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

namespace calvetta::mail {
namespace {

using namespace std::chrono_literals;
using storage::SmtpMode;
using testing::DovecotServer;
using testing::ScriptedServer;
using testing::TempFolder;
using testing::TestAccount;

constexpr int kTimeoutSeconds = 10;
const QString kReader = QStringLiteral("reader@example.test");
// Each refusal sends a wrong password of its own, so that the wire shows which of them crossed it.
QString WrongPassword()
{
    return QStringLiteral("wrong-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
// What Qt says when the certificate names another host; the texts below carry it after the kit's marker.
const QString kWrongHost =
    QStringLiteral("The host name did not match any of the valid hosts for this certificate");

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A list whose address and both accounts are the test account's, on the servers' host name.
storage::CListRecord ListFor(const TestAccount& account, SmtpMode mode, quint16 smtpPort)
{
    storage::CListRecord list;
    list.main.name = U("Testliste");
    list.main.friendlyName = U("Testliste Köln");
    list.main.address = account.address;
    list.smtp.server = QLatin1String(testing::kMailHost);
    list.smtp.port = smtpPort;
    list.smtp.mode = static_cast<int>(mode);
    list.smtp.user = account.user;
    list.smtp.password = account.password;
    list.smtp.timeout = kTimeoutSeconds;
    list.smtp.charset = U("utf-8");
    list.pop.server = QLatin1String(testing::kMailHost);
    list.pop.user = account.user;
    list.pop.password = account.password;
    list.pop.timeout = kTimeoutSeconds;
    return list;
}

// The message of a message file, composed and stamped as every sender of the service does it.
KitEmail Composed(CMailSession& session, const QString& recipient)
{
    TempFolder folder;
    storage::CTmsgMessage message;
    message.m_strSubject = U("Grüße an alle");
    message.m_strToForm = U(storage::kEmptyToForm);
    message.m_strText = U("Ein kurzer Gruß.");
    const QString path = folder.Path(U("tmsgmessage.eml"));
    EXPECT_TRUE(session.TMSG2MIME(message, recipient, path));
    KitEmail email;
    EXPECT_TRUE(email.LoadEml(path));
    session.SetMailerSetting(U("listname"));
    session.PrepareEmail(email);
    return email;
}

// The IMAP object as the service sets it up for a list.
void SetUpImap(KitImap& imap, const storage::CListRecord& list)
{
    imap.SetPort(list.pop.port);
    imap.SetSsl(list.pop.ssl);
    imap.SetStartTls(list.pop.startTls);
    imap.SetConnectTimeout(std::chrono::seconds(list.pop.timeout));
    imap.SetReadTimeout(std::chrono::seconds(list.pop.timeout));
}

bool Matches(const QString& text, const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

class MailSessionServers : public ::testing::Test
{
protected:
    DovecotServer& server = DovecotServer::Shared().Trusted();
};

TEST_F(MailSessionServers, EachSmtpModeDeliversAMessageFile)
{
    struct Mode
    {
        SmtpMode mode;
        quint16 port;
    };
    for (const Mode& mode :
         {Mode{SmtpMode::Login, server.submissionPort()}, Mode{SmtpMode::Ssl, server.submissionsPort()},
          Mode{SmtpMode::StartTls, server.submissionPort()}}) {
        SCOPED_TRACE(static_cast<int>(mode.mode));
        const TestAccount account = server.NewAccount();
        const storage::CListRecord list = ListFor(account, mode.mode, mode.port);
        CMailSession session;
        session.Init(&list, U("client.example"), U("example.org"), true);
        const KitEmail email = Composed(session, kReader);
        ASSERT_TRUE(session.SendEmail(email)) << session.LastErrorText().toStdString();
        session.CloseSmtpConnection();

        const auto relayed = server.RelayedMessages();
        ASSERT_FALSE(relayed.empty());
        EXPECT_EQ(relayed.back().sender, account.address);
        EXPECT_EQ(relayed.back().recipient, kReader);
        EXPECT_TRUE(relayed.back().message.contains("Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe_an_alle?="))
            << relayed.back().message.toStdString();
        if (mode.mode != SmtpMode::Login) {
            EXPECT_FALSE(server.SawPasswordInClear(account));
        }
    }
}

// POP before SMTP: the login to the mailbox opens the way, and the message goes without AUTH, although
// the SMTP server offers it.
TEST_F(MailSessionServers, PopBeforeSmtpLogsInToTheMailboxAndSendsWithoutAuth)
{
    using S = ScriptedServer;
    ScriptedServer smtp(
        {S::Send("220 relay.example ESMTP"), S::Expect("EHLO client\\.example"), S::Send("250-relay.example"),
         S::Send("250-PIPELINING"), S::Send("250 AUTH PLAIN LOGIN"), S::Expect("MAIL FROM:<.*@localhost>"),
         S::Expect("RCPT TO:<reader@example\\.test>"), S::Expect("DATA"), S::Send("250 2.1.0 Ok"),
         S::Send("250 2.1.5 Ok"), S::Send("354 go ahead"), S::ExpectMessage(), S::Send("250 2.0.0 queued"),
         S::Expect("QUIT"), S::Send("221 bye")});
    const TestAccount account = server.NewAccount();
    storage::CListRecord list = ListFor(account, SmtpMode::PopBeforeSmtp, smtp.port());
    list.smtp.server = U("127.0.0.1");
    list.pop.port = server.pop3Port();
    CMailSession session;
    session.Init(&list, U("client.example"), U("example.org"), true);

    ASSERT_TRUE(session.VerifyPopLogin()) << session.LastErrorText().toStdString();
    ASSERT_TRUE(session.SendEmail(Composed(session, kReader))) << session.LastErrorText().toStdString();
    session.CloseSmtpConnection();
    EXPECT_EQ(smtp.Mismatch(), QString());

    list.pop.password = WrongPassword();
    session.Init(&list, U("client.example"), U("example.org"), true);
    EXPECT_FALSE(session.VerifyPopLogin());
    EXPECT_EQ(session.GetMailboxErrorText(), U("Authentication failed."));
}

struct Refusal
{
    const char* story;
    std::function<void(storage::CListRecord&)> change;
    QString text; // a pattern for the whole one-line text
    DovecotServer& (*server)() = &DovecotServer::Shared;
};

QString Escaped(const QString& text)
{
    return QRegularExpression::escape(text);
}

TEST_F(MailSessionServers, SmtpRefusalsGiveTheirOneLineTexts)
{
    const Refusal refusals[] = {
        {"a wrong password, over StartTLS",
         [](storage::CListRecord& list) { list.smtp.password = WrongPassword(); },
         Escaped(U("SMTP authentication failed. Error: 535 5.7.8 Authentication failed."))},
        {"another host name in the certificate, over TLS",
         [&](storage::CListRecord& list) {
             list.smtp.mode = static_cast<int>(SmtpMode::Ssl);
             list.smtp.port = server.submissionsPort();
             list.smtp.server = U("127.0.0.1");
         },
         Escaped(U("(Connect function failed. ") + kWrongHost + U(")"))},
        {"another host name in the certificate, after STARTTLS",
         [](storage::CListRecord& list) { list.smtp.server = U("127.0.0.1"); },
         Escaped(U("(Connect function failed. TLS negotiation failed: ") + kWrongHost + U(")"))},
        {"a server without STARTTLS",
         [](storage::CListRecord& list) {
             list.smtp.port = DovecotServer::WithoutStartTls().submissionPort();
         },
         Escaped(U("(The server does not offer STARTTLS; the kit does not go on in plain text.)")),
         &DovecotServer::WithoutStartTls},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.story);
        DovecotServer& peer = refusal.server().Trusted();
        TestAccount account = peer.NewAccount();
        storage::CListRecord list = ListFor(account, SmtpMode::StartTls, peer.submissionPort());
        refusal.change(list);
        account.password = list.smtp.password; // the one that was sent, if any was
        CMailSession session;
        session.Init(&list, U("client.example"), U("none"), true);
        EXPECT_FALSE(session.SendEmail(Composed(session, kReader)));
        EXPECT_TRUE(Matches(session.GetSmtpErrorText(), refusal.text))
            << session.GetSmtpErrorText().toStdString() << "\n"
            << session.LastErrorText().toStdString();
        EXPECT_FALSE(peer.SawPasswordInClear(account));
    }
}

TEST_F(MailSessionServers, MailboxRefusalsGiveTheirOneLineTexts)
{
    // POP3 over TLS, as POPAUTH 1 gives it.
    const Refusal pop3Refusals[] = {
        {"a wrong password", [](storage::CListRecord& list) { list.pop.password = WrongPassword(); },
         U("Authentication failed\\.")},
        {"another host name in the certificate",
         [](storage::CListRecord& list) { list.pop.server = U("127.0.0.1"); },
         Escaped(U("Connect function failed. ") + kWrongHost)},
    };
    for (const Refusal& refusal : pop3Refusals) {
        SCOPED_TRACE(refusal.story);
        TestAccount account = server.NewAccount();
        storage::CListRecord list = ListFor(account, SmtpMode::Login, server.submissionPort());
        storage::SetMailboxFlags(list.pop, 1);
        list.pop.port = server.pop3sPort();
        refusal.change(list);
        account.password = list.pop.password;
        CMailSession session;
        session.Init(&list, U("client.example"), U("none"), false);
        EXPECT_FALSE(session.VerifyPopLogin());
        EXPECT_TRUE(Matches(session.GetMailboxErrorText(), refusal.text))
            << session.GetMailboxErrorText().toStdString() << "\n"
            << session.LastErrorText().toStdString();
        EXPECT_FALSE(session.GetAllHeaders(2));
        EXPECT_TRUE(Matches(session.GetMailboxErrorText(), refusal.text));
        EXPECT_FALSE(server.SawPasswordInClear(account));
    }

    // IMAP with StartTLS, as POPAUTH 4 gives it, through the steps of a mailbox session.
    const Refusal imapRefusals[] = {
        {"a wrong password", [](storage::CListRecord& list) { list.pop.password = WrongPassword(); },
         U("Authentication failed\\.")},
        {"another host name in the certificate, over TLS",
         [&](storage::CListRecord& list) {
             storage::SetMailboxFlags(list.pop, 3);
             list.pop.port = server.imapsPort();
             list.pop.server = U("127.0.0.1");
         },
         Escaped(U("Connect function failed. ") + kWrongHost)},
        {"another host name in the certificate, after STARTTLS",
         [](storage::CListRecord& list) { list.pop.server = U("127.0.0.1"); },
         Escaped(U("Connect function failed. TLS negotiation failed: ") + kWrongHost)},
        {"a server without STARTTLS",
         [](storage::CListRecord& list) { list.pop.port = DovecotServer::WithoutStartTls().imapPort(); },
         U("BAD .*; The server does not secure the connection with STARTTLS; the session ends here instead "
           "of "
           "going on in plain text\\."),
         &DovecotServer::WithoutStartTls},
    };
    for (const Refusal& refusal : imapRefusals) {
        SCOPED_TRACE(refusal.story);
        DovecotServer& peer = refusal.server().Trusted();
        TestAccount account = peer.NewAccount();
        storage::CListRecord list = ListFor(account, SmtpMode::Login, peer.submissionPort());
        storage::SetMailboxFlags(list.pop, 4);
        list.pop.port = peer.imapPort();
        refusal.change(list);
        account.password = list.pop.password;
        KitImap imap;
        SetUpImap(imap, list);
        EXPECT_FALSE(imap.Connect(list.pop.server) && imap.Login(list.pop.user, list.pop.password));
        EXPECT_TRUE(Matches(ImapErrorText(imap.LastErrorText()), refusal.text))
            << ImapErrorText(imap.LastErrorText()).toStdString() << "\n"
            << imap.LastErrorText().toStdString();
        EXPECT_FALSE(peer.SawPasswordInClear(account));
    }
}

} // namespace
} // namespace calvetta::mail
