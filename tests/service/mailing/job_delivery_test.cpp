// A job message on its way out: over SMTP to a real server, into a pickup folder, and a linked list's
// values fetched from its outside table on each database back end.
#include "mail/compose/mail_session.h"
#include "platform/database/connection.h"
#include "service/mailing/job_message.h"
#include "storage/list_record.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>

namespace calvetta::service {
namespace {

using testing::ReadWithPython;
using testing::ScriptedServer;
using testing::TempFolder;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

const QByteArray kMailing = "MIME-Version: 1.0\r\n"
                            "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "\r\n"
                            "Dear [First], this is ##LISTNAME## for [EMAIL].\r\n";

storage::CListRecord SendingList(int mode, const QString& server, quint16 port = 0)
{
    storage::CListRecord list;
    list.main.identifier = U("L1");
    list.main.name = U("Jazz News");
    list.main.friendlyName = U("Jazz Club");
    list.main.address = U("jazz@example.org");
    list.ext.fieldCount = 1;
    list.ext.fieldNames = QStringList{U("First")};
    list.smtp.server = server;
    list.smtp.port = port;
    list.smtp.mode = mode;
    list.smtp.timeout = 5;
    return list;
}

JobMessage Job(const storage::CListRecord& list)
{
    return JobMessage(ParseMailingFile(kMailing), {U("News for [First]"), U("\"[First]\" <[EMAIL]>")}, list,
                      {U("example.org"), {}});
}

// What a member reads: the text for that member, stamped once with the session's Message-ID and
// mailer name where the message had its own lines for them.
void ExpectDelivered(const QByteArray& message, const QString& first, const QString& address)
{
    const testing::ReadMessage read = ReadWithPython(message);
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_EQ(read.addresses[U("to")].toArray(), QJsonArray({QJsonArray({first, address})}));
    EXPECT_EQ(read.headers[U("subject")].toString(), U("News for ") + first);
    ASSERT_NE(read.Find(U("text/plain")), nullptr);
    EXPECT_EQ(QString::fromUtf8(read.Find(U("text/plain"))->content),
              U("Dear %1, this is Jazz News for %2.\r\n\r\n")
                  .arg(first, address)); // and the file's empty last line
    EXPECT_EQ(message.count("\r\nX-Mailer: Jazz News\r\nMessage-ID: <"), 1) << message.toStdString();
    EXPECT_EQ(message.count("Message-ID:"), 1);
    EXPECT_TRUE(read.headers[U("message-id")].toString().endsWith(U("@example.org>")));
}

TEST(JobDelivery, EachMemberGetsOwnMessageOverOneSmtpConnection)
{
    testing::SmtpSink sink;
    const storage::CListRecord list = SendingList(0, U("127.0.0.1"), sink.port());
    mail::CMailSession session;
    session.Init(&list, U("client.example"), U("example.org"), true);
    const JobMessage job = Job(list);

    for (const auto& [first, address] :
         {std::pair{"Ann", "ann@example.com"}, std::pair{"Bob", "bob@example.com"}}) {
        const JobSendResult result = job.Send({U(address), {U(first)}}, session, {U("listname"), {}});
        EXPECT_TRUE(result.sent) << result.error.toStdString();
        EXPECT_TRUE(session.IsSmtpConnected()) << "the send loop decides when to renew the connection";
    }
    session.CloseSmtpConnection();

    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].sender, U("jazz@example.org"));
    EXPECT_EQ(received[1].recipients, QStringList{U("bob@example.com")});
    ExpectDelivered(QByteArray(received[0].message).replace("\n", "\r\n"), U("Ann"), U("ann@example.com"));
    ExpectDelivered(QByteArray(received[1].message).replace("\n", "\r\n"), U("Bob"), U("bob@example.com"));
}

TEST(JobDelivery, ARefusedRecipientGivesTheLineForTheLog)
{
    const auto Send = ScriptedServer::Send;
    const auto Expect = ScriptedServer::Expect;
    ScriptedServer server(
        {Send("220 test.example ESMTP"), Expect("EHLO .*"), Send("250 test.example"),
         Expect("MAIL FROM:<jazz@example\\.org>"), Send("250 Ok"), Expect("RCPT TO:<gone@example\\.com>"),
         Send("550 5.1.1 <gone@example.com>: no such user"), Expect("RSET|QUIT"), Send("250 Ok")});
    const storage::CListRecord list = SendingList(0, U("127.0.0.1"), server.port());
    mail::CMailSession session;
    session.Init(&list, U("client.example"), U("none"), true);

    const JobSendResult result = Job(list).Send({U("gone@example.com"), {U("Al")}}, session, {U("none"), {}});
    session.CloseSmtpConnection();
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(result.error.startsWith(U("Error: Could not send message to: gone@example.com; ")))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(U("no such user"))) << result.error.toStdString();
}

TEST(JobDelivery, PickupModeWritesOneFilePerMemberAndSendsNothing)
{
    TempFolder data;
    ASSERT_TRUE(QDir().mkpath(data.Path(U("send"))));
    ASSERT_TRUE(QDir().mkpath(data.Path(U("pickup"))));
    const storage::CListRecord list = SendingList(4, data.Path(U("pickup")));
    mail::CMailSession session;
    session.Init(&list, U("auto"), U("example.org"), true);
    const JobMessage job = Job(list);

    for (const char* first : {"Ann", "Bob"}) {
        const QString address = QString::fromLatin1(first).toLower() + U("@example.com");
        EXPECT_TRUE(job.Send({address, {U(first)}}, session, {U("listname"), data.Path()}).sent);
    }
    EXPECT_FALSE(session.IsSmtpConnected());

    const QStringList files = QDir(data.Path(U("pickup"))).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    QStringList receivers;
    for (const QString& file : files) {
        const QByteArray bytes = testing::ReadBytes(data.Path(U("pickup/") + file));
        ASSERT_TRUE(bytes.startsWith("x-sender: jazz@example.org\r\nx-receiver: "));
        const qsizetype receiverAt = bytes.indexOf("x-receiver: ") + 12;
        const qsizetype messageAt = bytes.indexOf("\r\n", receiverAt) + 2;
        const QString receiver = QString::fromLatin1(bytes.mid(receiverAt, messageAt - 2 - receiverAt));
        receivers << receiver;
        ExpectDelivered(bytes.mid(messageAt), receiver == U("ann@example.com") ? U("Ann") : U("Bob"),
                        receiver);
    }
    receivers.sort();
    EXPECT_EQ(receivers, QStringList({U("ann@example.com"), U("bob@example.com")}));
    EXPECT_TRUE(testing::ReadBytes(data.Path(U("send/temp_svcpickup.eml"))).contains("bob@example.com"))
        << "the scratch file holds the last message";
}

class LinkedValues : public ::testing::TestWithParam<testing::Backend>
{};

TEST_P(LinkedValues, AreFetchedByTheAddressAsBoundEvenWithAnApostrophe)
{
    const testing::TestDatabase database = testing::MakeTestDatabase(GetParam());
    db::Connection& outside = *database.connection;
    const auto q = [&](const char* name) { return outside.Quote(U(name)); };
    outside.Execute(U("CREATE TABLE %1 (%2 VARCHAR(250), %3 VARCHAR(50), %4 VARCHAR(20))")
                        .arg(q("Club Members"), q("Mail"), q("First Name"), q("Amount")));
    const QString insert = U("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                               .arg(q("Club Members"), q("Mail"), q("First Name"), q("Amount"));
    outside.Execute(insert, {U("o'brien@example.com"), U("  Pat "), U("42.0")});
    outside.Execute(insert, {U("ann@example.com"), U("Ann"), QVariant()});

    storage::CListRecord list = SendingList(0, U("127.0.0.1"));
    list.ext.kind = 1;
    list.ext.table = U("Club Members");
    list.ext.emailColumn = U("Mail");
    list.ext.fieldNames = QStringList{U("First Name"), U("Amount")};
    list.ext.fieldCount = 2;

    const QStringList values = FetchLinkedValues(outside, list, U("o'brien@example.com"));
    EXPECT_EQ(values, QStringList({U("Pat"), U("42.0")}));
    EXPECT_EQ(FetchLinkedValues(outside, list, U("ann@example.com")), QStringList({U("Ann"), U("")}));
    EXPECT_EQ(FetchLinkedValues(outside, list, U("nobody@example.com")), QStringList({U(""), U("")}))
        << "no row: the fields are empty";

    const JobMessage job(ParseMailingFile(kMailing), {U("[First Name] [Amount] [Mail]"), U("<[EMAIL]>")},
                         list, {U("none"), {}});
    EXPECT_EQ(job.Personalize(U("[First Name] [Amount] [Mail]"), {U("o'brien@example.com"), values},
                              PersonalizeMode::Header),
              U("Pat 42 o'brien@example.com"));

    storage::CListRecord missing = list;
    missing.ext.table = U("No Such Table");
    EXPECT_EQ(FetchLinkedValues(outside, missing, U("ann@example.com")), QStringList());
    storage::CListRecord fieldless = list;
    fieldless.ext.fieldNames.clear();
    EXPECT_EQ(FetchLinkedValues(outside, fieldless, U("ann@example.com")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkedValues, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::service
