// A list's clients as a pass sees them: the client table with the instruction message for new accounts,
// and the instruction's ways out (over SMTP, into the pickup folder, or not at all) on each database back
// end.
#include "mailbox_fixture.h"
#include "service/mailbox/list_clients.h"
#include "storage/message_file.h"
#include "storage/recordsets.h"
#include "storage/scrambler.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace calvetta::testing {
namespace {

using service::ListClient;

QString Scrambled(const char* text)
{
    return storage::Scramble(U(text), storage::ScrambleDirection::Encode, U("L1"));
}

storage::UserRow ClientRow(const char* id, std::int32_t status, const QString& email,
                           const QString& send = {}, const char* listId = "L1")
{
    storage::UserRow row;
    row.USERID = U(id);
    row.LISTID = U(listId);
    row.USERNAME = U("Client ") + U(id);
    row.EMAIL = email;
    row.SUBJECT_SEND = send;
    row.USTATUS = status;
    return row;
}

void AddClient(db::Connection& database, const storage::UserRow& row)
{
    storage::AUSERDB users(database);
    ASSERT_TRUE(users.OpenTable());
    users.AddNew();
    static_cast<storage::UserRow&>(users) = row;
    users.Update();
}

std::int32_t StatusOf(db::Connection& database, const char* id)
{
    storage::AUSERDB users(database);
    users.m_filter = storage::Filter::Equals(U("USERID"), U(id));
    EXPECT_TRUE(users.OpenTable());
    return users.IsEOF() ? -1 : users.USTATUS;
}

// The client table, one "id|address|send|test|test data" line per client.
QStringList Table(const std::vector<ListClient>& clients)
{
    QStringList lines;
    for (const ListClient& client : clients)
        lines << QStringList{client.id, client.address, client.sendPassword, client.testPassword,
                             client.testDataPassword}
                     .join(QLatin1Char('|'));
    return lines;
}

class ListClientsTest : public MailboxBackendTest
{};

TEST_P(ListClientsTest, TheTableHoldsTheActiveClientsAndANewOneGetsItsInstructionOnce)
{
    storage::UserRow ann = ClientRow("U1", 1, Scrambled(" Ann@Example.COM "), Scrambled(" send-1 "));
    ann.SUBJECT_TESTP = Scrambled("test-1");
    ann.SUBJECT_TESTD = U("data-1"); // stored plain, used as it is
    storage::UserRow bob = ClientRow("U2", 9, Scrambled("bob@example.com"), Scrambled("pw-send"));
    bob.SUBJECT_TESTP = Scrambled("pw-test");
    bob.USERNAME = U("Bob Builder");
    for (const storage::UserRow& row :
         {ann, bob, ClientRow("U3", 0, U("off@example.com")), ClientRow("U4", 2, U("two@example.com")),
          ClientRow("U5", 1, U("other@example.com"), {}, "L2")})
        AddClient(database(), row);

    SmtpSink sink;
    ListWorkFixture pass(database(), data, MailboxList(data, sink.port()));
    ASSERT_TRUE(service::LoadListClients(pass.work()));

    const QStringList expected{U("U1|ann@example.com|send-1|test-1|data-1"),
                               U("U2|bob@example.com|pw-send|pw-test|")};
    EXPECT_EQ(Table(pass.work().clients), expected);
    EXPECT_EQ(pass.reporter.lines,
              QStringList{U("\"Jazz News\" Send External Client instruction Message to: Bob Builder "
                            "(bob@example.com)")});
    EXPECT_EQ(StatusOf(database(), "U2"), 1);

    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, QStringList{U("bob@example.com")});
    const ReadMessage read = ReadWithPython(QByteArray(received[0].message).replace("\n", "\r\n"));
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_EQ(read.headers[U("subject")].toString(), U("How to send mailings to Jazz News"));
    ASSERT_NE(read.Find(U("text/plain")), nullptr);
    ASSERT_NE(read.Find(U("text/html")), nullptr);
    const QString text = QString::fromUtf8(read.Find(U("text/plain"))->content).replace(U("\r\n"), U("\n"));
    const QString html = QString::fromUtf8(read.Find(U("text/html"))->content).replace(U("\r\n"), U("\n"));
    for (const QString& part : {text, html})
        for (const char* shown :
             {"Bob Builder", "bob@example.com", "pw-send", "pw-test", "help@example.org", "jazz@example.org"})
            EXPECT_TRUE(part.contains(U(shown))) << shown << " missing from " << part.toStdString();
    EXPECT_TRUE(text.contains(U("[EMAIL]\n[First]\n[City]\n"))) << text.toStdString();
    EXPECT_TRUE(html.contains(U("[EMAIL]<br>[First]<br>\n[City]<br>"))) << html.toStdString();
    EXPECT_FALSE(text.contains(U("##"))) << text.toStdString();

    // The next pass finds the instruction sent.
    ListWorkFixture next(database(), data, MailboxList(data, sink.port()));
    ASSERT_TRUE(service::LoadListClients(next.work()));
    EXPECT_EQ(Table(next.work().clients), expected);
    EXPECT_EQ(next.reporter.lines, QStringList());
    EXPECT_EQ(sink.ParsedMessages().size(), 1u);
}

TEST_P(ListClientsTest, AnInstructionThatCannotGoOutIsTriedAgainAtTheNextPass)
{
    AddClient(database(), ClientRow("U2", 9, Scrambled("bob@example.com")));
    ScriptedServer refusing({ScriptedServer::Send("554 5.3.2 Not now")});
    ListWorkFixture pass(database(), data, MailboxList(data, refusing.port()));

    ASSERT_TRUE(service::LoadListClients(pass.work()));
    EXPECT_EQ(pass.work().clients.size(), 1u);
    // The reason is the instruction's own result, which the loader does not log.
    EXPECT_EQ(pass.reporter.lines.size(), 1);
    EXPECT_EQ(StatusOf(database(), "U2"), 9);
}

INSTANTIATE_TEST_SUITE_P(Backends, ListClientsTest, kAllBackends, BackendName);

TEST(ClientInstruction, GoesIntoThePickupFolderForTheDecodedAddressAndListsOnlyTheAddressWithoutFields)
{
    MailboxDataFolder data;
    auto database = MakeTestDatabase(Backend::Embedded);
    storage::CListRecord list = MailboxList(data, 0);
    list.ext.fieldCount = 0;
    list.ext.fieldNames.clear();
    ListWorkFixture pass(*database.connection, data, list);
    storage::UserRow bob = ClientRow("U2", 9, U("Bob@Example.com"), U(" pw send "));

    ASSERT_EQ(service::SendClientInstruction(pass.work(), bob), QString());
    const QStringList files = QDir(data.Path(U("pickup"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray bytes = ReadBytes(data.Path(U("pickup/") + files[0]));
    const QByteArray envelope = "x-sender: jazz@example.org\r\nx-receiver: Bob@Example.com\r\n";
    ASSERT_TRUE(bytes.startsWith(envelope)) << bytes.left(200).toStdString();
    const ReadMessage read = ReadWithPython(bytes.mid(envelope.size()));
    const QString text = QString::fromUtf8(read.Find(U("text/plain"))->content).replace(U("\r\n"), U("\n"));
    // Decoded values go in as they were decoded, untrimmed.
    EXPECT_TRUE(text.contains(U(" pw send "))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("square brackets included, and each member sees their own value in its "
                                "place:\n[EMAIL]\n\nIn a test message")))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(data.Path(U("temp/userinitmessage.eml"))));
}

TEST(ClientInstruction, NamesWhatKeptItFromGoingOut)
{
    MailboxDataFolder data;
    auto database = MakeTestDatabase(Backend::Embedded);
    const storage::UserRow bob = ClientRow("U2", 9, U("bob@example.com"));

    storage::CListRecord popFirst = MailboxList(data, 1);
    popFirst.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::PopBeforeSmtp);
    popFirst.pop.server = U("127.0.0.1");
    popFirst.pop.port = 1; // nothing listens there
    popFirst.pop.timeout = 5;
    ListWorkFixture pop(*database.connection, data, popFirst);
    EXPECT_EQ(service::SendClientInstruction(pop.work(), bob), U("Pop before SMTP failed."));

    ScriptedServer refusing({ScriptedServer::Send("554 5.3.2 Not now")});
    ListWorkFixture smtp(*database.connection, data, MailboxList(data, refusing.port()));
    EXPECT_TRUE(service::SendClientInstruction(smtp.work(), bob).startsWith(U("Failed to send message: ")));
    EXPECT_FALSE(smtp.session().IsSmtpConnected());

    QFile::remove(data.Path(U("default/initclient.msg9")));
    EXPECT_EQ(service::SendClientInstruction(smtp.work(), bob),
              U("Could not open file: ") + data.Path(U("default/initclient.msg9")));
}

} // namespace
} // namespace calvetta::testing
