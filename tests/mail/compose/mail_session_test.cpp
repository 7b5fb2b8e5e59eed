// The mail session on the real kit: its set-up, the stamp of each message, the one-line texts of real
// failures, and a message file's whole road to an SMTP server and into a pickup folder.
#include "mail/compose/mail_session.h"
#include "mail/compose/message_stamp.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

namespace calvetta::mail {
namespace {

using namespace std::chrono_literals;
using calvetta::testing::ReadBytes;
using calvetta::testing::ReadWithPython;
using calvetta::testing::ScriptedServer;
using calvetta::testing::TempFolder;
using Script = std::vector<ScriptedServer::Step>;

const auto Expect = ScriptedServer::Expect;
const auto Send = ScriptedServer::Send;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

Script operator+(Script first, const Script& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

storage::CListRecord MakeList(int mode, quint16 smtpPort = 0)
{
    storage::CListRecord list;
    list.main.name = U("Jazz & {Blues}");
    list.main.friendlyName = U("Jazz Club Köln");
    list.main.address = U("jazz@example.org");
    list.removeKeyword = U("remove");
    list.smtp.server = U("HTTPS://127.0.0.1/");
    list.smtp.port = smtpPort;
    list.smtp.mode = mode;
    list.smtp.user = U("jazz");
    list.smtp.password = U("secret");
    list.smtp.timeout = 5;
    list.smtp.charset = U("utf-8");
    list.pop.server = U(" Pop.Example.ORG ");
    list.pop.timeout = 5;
    return list;
}

KitEmail Loaded(const QByteArray& source)
{
    KitEmail email;
    EXPECT_TRUE(email.SetFromMimeText(source));
    return email;
}

TEST(MailSession, InitSetsTheKitUpForTheList)
{
    const storage::CListRecord list = MakeList(0);
    CMailSession session;
    session.CountConnectionMessage();
    EXPECT_TRUE(session.Init(&list, U(" mail_out.example.org "), U(" auto "), true));
    EXPECT_EQ(session.HeloHostName(), U("mailout.example.org"));
    EXPECT_EQ(session.SmtpHost(), U("127.0.0.1")); // as the kit takes a host typed as a web address
    EXPECT_EQ(session.PopHost(), U("pop.example.org"));
    EXPECT_EQ(session.MessageIdSetting(), U("auto"));
    EXPECT_EQ(session.ConnectionMessageCount(), 0);
    EXPECT_EQ(session.List(), &list);

    CMailSession bare;
    EXPECT_TRUE(bare.Init(nullptr, U("auto"), U("none"), false));
    EXPECT_EQ(bare.HeloHostName(), HostNameFor(U("auto"), ComputerHostName()));
    EXPECT_EQ(bare.SmtpHost(), QString());
}

TEST(MailSession, PrepareEmailStampsTheMessageIdAndTheMailerInPlace)
{
    const storage::CListRecord list = MakeList(0);
    CMailSession session;
    session.Init(&list, U("auto"), U("lists.example.org"), true);
    KitEmail email =
        Loaded("From: a@example.org\r\nMessage-ID: <old@x>\r\nX-Mailer: TAVO\r\nTo: b@example.org\r\n"
               "\r\nbody\r\n");
    session.SetMailerSetting(U("listname"));
    EXPECT_TRUE(session.PrepareEmail(email));
    EXPECT_TRUE(QRegularExpression(U("^<[0-9A-F]+\\.[0-9A-F]+@lists\\.example\\.org>$"))
                    .match(email.Header(U("Message-ID")))
                    .hasMatch())
        << email.Header(U("Message-ID")).toStdString();
    EXPECT_EQ(email.Header(U("X-Mailer")), U("Jazz  Blues"));
    EXPECT_EQ(session.MailerSetting(), U("Jazz  Blues"));
    // Each stays where the message had it.
    EXPECT_EQ(email.HeaderFieldNames(), QStringList({U("From"), U("Message-ID"), U("X-Mailer"), U("To")}));

    CMailSession without;
    without.Init(&list, U("auto"), U("none"), true);
    without.SetMailerSetting(U("random"));
    const QString before = email.Header(U("Message-ID"));
    without.PrepareEmail(email);
    EXPECT_EQ(email.Header(U("Message-ID")), before);
    EXPECT_NE(email.Header(U("X-Mailer")), U("random"));
}

struct FailureCase
{
    const char* name;
    Script script;
    const char* text;
};

TEST(MailSession, RealSmtpFailuresGiveOneLineTexts)
{
    const Script greeting = {Send("220 test.example ESMTP"), Expect("EHLO .*"), Send("250-test.example"),
                             Send("250 AUTH PLAIN LOGIN")};
    const FailureCase cases[] = {
        {"a refused login",
         greeting + Script{Expect("AUTH PLAIN.*"), Send("535 5.7.8 Authentication credentials invalid")},
         "SMTP authentication failed. Error: 535 5.7.8 Authentication credentials invalid"},
        {"a refused recipient",
         greeting + Script{Expect("AUTH PLAIN.*"), Send("235 2.7.0 ok"), Expect("MAIL FROM:.*"),
                           Send("250 2.1.0 Ok"), Expect("RCPT TO:.*"),
                           Send("550 5.1.1 <member@example.com>: Recipient address rejected")},
         "550 5.1.1 <member@example.com>: Recipient address rejected"},
        {"a server that says nothing", {ScriptedServer::Silence(3s)}, "Socket operation timeout."},
    };
    const KitEmail email =
        Loaded("From: jazz@example.org\r\nTo: member@example.com\r\nSubject: s\r\n\r\nbody\r\n");
    for (const FailureCase& c : cases) {
        ScriptedServer server(c.script);
        storage::CListRecord list = MakeList(0, server.port());
        list.smtp.timeout = 1;
        CMailSession session;
        session.Init(&list, U("client.example"), U("none"), true);
        EXPECT_FALSE(session.SendEmail(email)) << c.name;
        EXPECT_EQ(session.GetSmtpErrorText(), U(c.text)) << c.name << "\n"
                                                         << session.LastErrorText().toStdString();
    }

    // Nothing at the port, and a host that does not exist.
    const quint16 closedPort = [] {
        ScriptedServer gone(Script{});
        return gone.port();
    }();
    storage::CListRecord list = MakeList(0, closedPort);
    CMailSession session;
    session.Init(&list, U("client.example"), U("none"), true);
    EXPECT_FALSE(session.SendEmail(email));
    EXPECT_EQ(session.GetSmtpErrorText(), U("Invalid hostname or port."));
    list.smtp.server = U("no-such-host.invalid");
    session.Init(&list, U("client.example"), U("none"), true);
    EXPECT_FALSE(session.OpenSmtpConnection());
    EXPECT_EQ(session.GetSmtpErrorText(), U("WSAHOST_NOT_FOUND: Hostname not found."));
}

TEST(MailSession, RealMailboxFailuresGiveOneLineTexts)
{
    const FailureCase cases[] = {
        {"a refused login",
         {Send("+OK ready"), Expect("USER jazz"), Send("+OK"), Expect("PASS .*"),
          Send("-ERR [AUTH] Authentication failed.")},
         "Authentication failed."},
        {"a greeting that refuses",
         {Send("-ERR [SYS/TEMP] Mailbox is locked by another session")},
         "-ERR [SYS/TEMP] Mailbox is locked by another session"},
    };
    for (const FailureCase& c : cases) {
        ScriptedServer server(c.script);
        storage::CListRecord list = MakeList(0);
        list.pop.server = U("127.0.0.1");
        list.pop.port = server.port();
        list.pop.user = U("jazz");
        list.pop.password = U("wrong");
        CMailSession session;
        session.Init(&list, U("client.example"), U("none"), false);
        EXPECT_FALSE(session.VerifyPopLogin()) << c.name;
        EXPECT_EQ(session.GetMailboxErrorText(), U(c.text)) << c.name << "\n"
                                                            << session.LastErrorText().toStdString();
    }
}

// A newsletter with a paragraph longer than a mail line may be, as HTML editors write them.
storage::CTmsgMessage Newsletter()
{
    storage::CTmsgMessage message;
    message.m_strSubject = U("Sommerfest: alle Termine für 2024 ✓ und noch viel mehr, was man wissen sollte");
    message.m_strToForm = U("\"Ann Lee\" <[EMAIL]>");
    message.m_strUnsubscribe = U(storage::kUnsubscribeSwitch);
    message.m_strHtml =
        U("<html><body><p>") + QString(3000, QLatin1Char('a')) + U(" Grüße</p></body></html>");
    return message;
}

void ExpectNewsletter(const QByteArray& received, const QString& recipient)
{
    const auto read = ReadWithPython(received);
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_LE(read.longestLine, 998);
    EXPECT_EQ(read.structure, U("multipart/alternative(text/plain,text/html)"));
    EXPECT_EQ(read.headers[U("subject")].toString(), Newsletter().m_strSubject);
    EXPECT_EQ(read.addresses[U("to")].toArray(), QJsonArray({QJsonArray({U("Ann Lee"), recipient})}));
    ASSERT_NE(read.Find(U("text/html")), nullptr);
    EXPECT_EQ(QString::fromUtf8(read.Find(U("text/html"))->content), Newsletter().m_strHtml);
    EXPECT_TRUE(read.headers[U("message-id")].toString().endsWith(U("@example.org>")));
}

TEST(MailSession, AMessageFileReachesAnSmtpServerAsStandardMail)
{
    TempFolder folder;
    calvetta::testing::SmtpSink sink;
    const storage::CListRecord list = [&] {
        storage::CListRecord l = MakeList(0, sink.port());
        l.smtp.server = U("127.0.0.1");
        return l;
    }();
    CMailSession session;
    session.Init(&list, U("client.example"), U("example.org"), true);
    storage::CTmsgMessage message = Newsletter();
    const QString file = folder.Path(U("tmsgmessage.eml"));
    ASSERT_TRUE(session.TMSG2MIME(message, U("ann@example.com"), file));
    KitEmail email;
    ASSERT_TRUE(email.LoadEml(file));
    session.SetMailerSetting(U("listname"));
    session.PrepareEmail(email);
    ASSERT_TRUE(session.SendEmail(email)) << session.LastErrorText().toStdString();
    session.CloseSmtpConnection();

    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sender, U("jazz@example.org"));
    EXPECT_EQ(received[0].recipients, QStringList({U("ann@example.com")}));
    QByteArray wire = received[0].message;
    wire.replace("\n", "\r\n");
    ExpectNewsletter(wire, U("ann@example.com"));
}

TEST(MailSession, AMessageFileReachesAPickupFolderAsStandardMail)
{
    TempFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.Path(U("pickup"))));
    storage::CListRecord list = MakeList(4);
    list.smtp.server = folder.Path(U("pickup"));
    CMailSession session;
    session.Init(&list, U("auto"), U("example.org"), true);
    storage::CTmsgMessage message = Newsletter();
    const QString file = folder.Path(U("tmsgmessage.eml"));
    ASSERT_TRUE(session.TMSG2MIME(message, U("bob@example.com"), file));
    KitEmail email;
    ASSERT_TRUE(email.LoadEml(file));
    session.SetMailerSetting(U("none"));
    session.PrepareEmail(email);
    const QString scratch = folder.Path(U("temp_svcpickup.eml"));
    ASSERT_TRUE(email.SaveEml(scratch));
    const QString pickup = CMailSession::MakePickupFileName(list.smtp.server);
    ASSERT_TRUE(session.WritePickupFile(scratch, pickup, U(" bob@example.com ")));

    const QByteArray bytes = ReadBytes(pickup);
    const QByteArray envelope = "x-sender: jazz@example.org\r\nx-receiver: bob@example.com\r\n";
    ASSERT_TRUE(bytes.startsWith(envelope));
    ExpectNewsletter(bytes.mid(envelope.size()), U("bob@example.com"));
}

} // namespace
} // namespace calvetta::mail
