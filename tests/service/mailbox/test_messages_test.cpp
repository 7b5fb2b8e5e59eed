// A client's test message answered: the markers that stand in for member data, the answer as the client
// reads it back from a real SMTP server or the pickup folder (its header block, its parts and their
// encodings), and what happens when the database, the mailbox or the server does not play along.
#include "mailbox_fixture.h"
#include "service/mailbox/test_messages.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace calvetta::testing {
namespace {

using service::Transport;

const QString kAnn = U("ann@example.com");
const QString kIn = U("\"Jazz Café\" In: Test Message (%1) from: ann@example.com");
const QString kOut = U("\"Jazz Café\" Out: Sending Test Message to external client: ann@example.com");

storage::CListRecord TestList(const MailboxDataFolder& data, quint16 smtpPort)
{
    storage::CListRecord list = MailboxList(data, smtpPort);
    list.main.name = U("Jazz Café");
    list.main.adminAddress = U("help=desk@example.org");
    list.subscribeKeyword = U("join");
    list.removeKeyword = U("leave");
    return list;
}

service::MailboxSettings Settings(const char* messageId)
{
    service::MailboxSettings settings;
    settings.mailing.messageId = U(messageId);
    return settings;
}

// A client's test of a mailing with a text part in Latin-1 8bit, an HTML part that is UTF-8
// quoted-printable already, and an attachment; its header holds a Subject that names a MIME field and a
// folded field that names a charset on its second line, neither of which is a MIME field.
const QByteArray kTest =
    "Received: from mx.example.com by mail.example.org; Mon, 4 May 2026 10:00:00 +0200\r\n"
    "From: Ann <ann@example.com>\r\n"
    "To: jazz@example.org\r\n"
    "Subject: test-1 Content-Type news for [EMAIL] from ##LISTNAME##\r\n"
    "X-Note: a note\r\n"
    " with charset=latin1 on its second line\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed;\r\n"
    " boundary=\"outer\"\r\n"
    "Message-ID: <t1@example.com>\r\n"
    "\r\n"
    "This is a message in parts.\r\n"
    "--outer\r\n"
    "Content-Type: text/plain; charset=iso-8859-1\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "\r\n"
    "Gr\xFC\xDF"
    "e [EMAIL] aus ##LISTNAME##, [City]!\r\n"
    "--outer\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<p>Hello [First] =E2=80=93 ##LIST##</p>\r\n"
    "--outer\r\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
    "\r\n"
    "AAECAwQFBgcICQ==\r\n"
    "--outer--\r\n";
const QString kTestSubject = U("Content-Type news for [EMAIL] from ##LISTNAME##");

// The names of the header's fields, in order, continuation lines left out.
QStringList FieldNames(const QByteArray& message)
{
    QStringList names;
    for (const QByteArray& line : message.left(message.indexOf("\r\n\r\n")).split('\n'))
        if (!line.startsWith(' ') && !line.startsWith('\t'))
            names << QString::fromLatin1(line.left(line.indexOf(':')));
    return names;
}

QByteArray Crlf(QByteArray message)
{
    return message.replace("\r\n", "\n").replace("\n", "\r\n");
}

TEST(TestPlaceholders, MarkTheMemberFieldsAndFillTheListValuesInEachMode)
{
    MailboxDataFolder data;
    const storage::CListRecord list = TestList(data, 0);
    struct Case
    {
        const char* text;
        const char* header;
        const char* body;
    };
    const Case cases[] = {
        {"[City] [First] [EMAIL] [Email] [email]",
         "[City:Verified] [First:Verified] [EMAIL:Verified] [Email:Verified] [email]",
         "[City:Verified] [First:Verified] [EMAIL:Verified] [Email:Verified] [email]"},
        {"##LISTNAME##/##LIST##", "Jazz Café/Jazz Café", "Jazz Caf=C3=A9/Jazz Caf=C3=A9"},
        {"##SUPPORTEMAIL## ##LISTEMAIL##", "help=desk@example.org jazz@example.org",
         "help=3Ddesk@example.org jazz@example.org"},
        {"##ADDTAG## ##SUBSCRIBETAG## ##REMOVETAG##", "join join leave", "join join leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(service::PersonalizeTestMessage(list, U(c.text), false), U(c.header));
        EXPECT_EQ(service::PersonalizeTestMessage(list, U(c.text), true), U(c.body));
    }

    // The fields come first: a list name holding a field keeps it, while the identifier comes last.
    storage::CListRecord named = list;
    named.main.name = U("Club [City] ##RID##");
    const QString filled = service::PersonalizeTestMessage(named, U("##LISTNAME##"), false);
    EXPECT_TRUE(QRegularExpression(U("^Club \\[City\\] [0-9A-F]+\\.[0-9A-F]+$")).match(filled).hasMatch())
        << filled.toStdString();
}

TEST(TestMessage, IsAnsweredAsTheMembersWouldReadItWithMarkersInPlaceOfTheirData)
{
    MailboxDataFolder data;
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    SmtpSink sink;
    ListWorkFixture pass(*database.connection, data, TestList(data, sink.port()), Settings("example.org"));
    FakeMailbox& mailbox = pass.Mailbox(Transport::Pop3, {kTest});

    ASSERT_TRUE(service::HandleTestMessage(pass.work(), kAnn, kTestSubject, 0));
    EXPECT_EQ(pass.reporter.lines, (QStringList{kIn.arg(kTestSubject), kOut}));
    EXPECT_EQ(pass.session().DeletionQueue(), QStringList{U("uid-1")});
    EXPECT_FALSE(pass.session().IsSmtpConnected());

    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, QStringList{kAnn});
    const QByteArray answer = Crlf(received[0].message);
    // Exactly the MIME fields of the client's header stay, below the list's own; the boundary with
    // the field it continues.
    EXPECT_EQ(FieldNames(answer), (QStringList{U("From"), U("To"), U("Subject"), U("Date"), U("Message-ID"),
                                               U("X-Mailer"), U("MIME-Version"), U("Content-Type")}));
    EXPECT_TRUE(answer.contains("Content-Type: multipart/mixed;\r\n boundary=\"outer\"\r\n"));
    EXPECT_TRUE(answer.contains("\r\n\r\nThis is a message in parts.\r\n--outer\r\n"));
    EXPECT_TRUE(answer.endsWith("\r\n--outer--\r\n")) << "no line added after the client's last";

    const ReadMessage read = ReadWithPython(answer);
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_EQ(read.structure, U("multipart/mixed(text/plain,text/html,application/octet-stream)"));
    EXPECT_EQ(read.headers[U("subject")].toString(),
              U("Content-Type news for [EMAIL:Verified] from Jazz Café"));
    EXPECT_EQ(read.headers[U("from")].toString(), U("Jazz Club <jazz@example.org>"));
    EXPECT_EQ(read.headers[U("to")].toString(), kAnn);
    EXPECT_TRUE(read.headers[U("message-id")].toString().endsWith(U("@example.org>")));
    // The Latin-1 part is now UTF-8, with the values in it; the HTML part was fit already.
    ASSERT_EQ(read.parts.size(), 4u);
    EXPECT_EQ(read.Find(U("text/plain"))->charset, U("utf-8"));
    EXPECT_EQ(QString::fromUtf8(read.Find(U("text/plain"))->content).trimmed(),
              U("Grüße [EMAIL:Verified] aus Jazz Café, [City:Verified]!"));
    EXPECT_EQ(QString::fromUtf8(read.Find(U("text/html"))->content).trimmed(),
              U("<p>Hello [First:Verified] – Jazz Café</p>"));
    EXPECT_EQ(read.Find(U("application/octet-stream"))->content,
              QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10));
    EXPECT_EQ(mailbox.finished, std::vector<int>{0});
}

TEST(TestMessage, GoesIntoThePickupFolderOncePerMessageWithoutAMessageIdWhenSwitchedOff)
{
    MailboxDataFolder data;
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    ListWorkFixture pass(*database.connection, data, TestList(data, 0), Settings("none"));
    FakeMailbox& mailbox = pass.Mailbox(Transport::Imap, {kTest, kTest});

    ASSERT_TRUE(service::HandleTestMessage(pass.work(), kAnn, U(""), 0));
    ASSERT_TRUE(service::HandleTestMessage(pass.work(), kAnn, U("second"), 1));
    EXPECT_EQ(mailbox.moved, (std::vector<int>{0, 1}));
    const QStringList files = QDir(data.Path(U("pickup"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    QStringList subjects;
    for (const QString& file : files) {
        const QByteArray bytes = ReadBytes(data.Path(U("pickup/") + file));
        const QByteArray envelope = "x-sender: jazz@example.org\r\nx-receiver: ann@example.com\r\n";
        ASSERT_TRUE(bytes.startsWith(envelope)) << bytes.left(200).toStdString();
        const QByteArray answer = bytes.mid(envelope.size());
        EXPECT_EQ(FieldNames(answer), (QStringList{U("From"), U("To"), U("Subject"), U("Date"), U("X-Mailer"),
                                                   U("MIME-Version"), U("Content-Type")}));
        subjects << ReadWithPython(answer).headers[U("subject")].toString();
    }
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{U(""), U("second")}));
}

TEST(TestMessage, IsNeitherSentNorTakenWhenTheDatabaseTheMailboxOrTheMoveFails)
{
    MailboxDataFolder data;
    SmtpSink sink;
    TestDatabase noTables = MakeTestDatabase(Backend::Embedded);
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    struct Case
    {
        const char* what;
        db::Connection& database;
        Transport transport;
        bool unfetchable, moveFails, result;
    };
    const Case cases[] = {
        {"database down", *noTables.connection, Transport::Pop3, false, false, false},
        {"message not fetched", *database.connection, Transport::Imap, true, false, true},
        {"move failed", *database.connection, Transport::Imap, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListWorkFixture pass(c.database, data, TestList(data, sink.port()));
        FakeMailbox& mailbox = pass.Mailbox(c.transport, {kTest});
        if (c.unfetchable)
            mailbox.unfetchable = {0};
        mailbox.moveFails = c.moveFails;
        EXPECT_EQ(service::HandleTestMessage(pass.work(), kAnn, kTestSubject, 0), c.result);
        EXPECT_EQ(pass.reporter.lines, QStringList());
        EXPECT_EQ(mailbox.finished, std::vector<int>());
        EXPECT_EQ(pass.session().DeletionQueue(), QStringList());
    }
    EXPECT_EQ(sink.ParsedMessages().size(), 0u);
}

TEST(TestMessage, RefusedByTheServerIsReportedAndTakenFromTheMailboxAllTheSame)
{
    MailboxDataFolder data;
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    ScriptedServer refusing({ScriptedServer::Send("554 5.3.2 Not now")});
    ListWorkFixture pass(*database.connection, data, TestList(data, refusing.port()));
    FakeMailbox& mailbox = pass.Mailbox(Transport::Pop3, {kTest});

    EXPECT_FALSE(service::HandleTestMessage(pass.work(), kAnn, U("news"), 0));
    ASSERT_EQ(pass.reporter.lines.size(), 3);
    EXPECT_EQ(pass.reporter.lines.mid(0, 2), (QStringList{kIn.arg(U("news")), kOut}));
    EXPECT_TRUE(pass.reporter.lines[2].startsWith(U("Error: Could not send message to: ann@example.com; ")))
        << pass.reporter.lines[2].toStdString();
    EXPECT_EQ(pass.reporter.lastError, pass.reporter.lines[2]);
    EXPECT_EQ(mailbox.finished, std::vector<int>{0});
}

} // namespace
} // namespace calvetta::testing
