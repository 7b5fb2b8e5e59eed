// A list's mailbox read through a real Dovecot, over POP3 and over IMAP: the session's log, what is
// handed to the rules, and what is left in the mailbox afterwards.
#include "mail/kit/kit_imap.h"
#include "mailbox_fixture.h"
#include "service/mailbox/receive.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace calvetta::service {
namespace {

using storage::MemberStatus;
using testing::DovecotServer;
using testing::SimpleMessage;
using testing::TestAccount;

using testing::U;

DovecotServer& Dovecot()
{
    return DovecotServer::Shared().Trusted();
}

// A loopback port that nobody listens on.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The subjects of the messages in the account's folder, in order.
QStringList Subjects(const TestAccount& account, const QString& folder = U("INBOX"))
{
    QStringList subjects;
    for (const QByteArray& source : Dovecot().Messages(account, folder)) {
        mail::KitEmail email;
        email.SetFromMimeText(source);
        subjects << email.Subject();
    }
    return subjects;
}

class ReceiveTest : public ::testing::Test
{
protected:
    ReceiveTest()
        : m_database(testing::DatabaseWithTables(testing::Backend::Embedded)),
          m_fixture(*m_database.connection, m_data, testing::JazzList(m_data))
    {}

    void SetUp() override
    {
        m_account = Dovecot().NewAccount();
        // Mail that no rule takes stays where it is.
        m_fixture.list().pop.otherMail = static_cast<std::int32_t>(storage::OtherMail::Leave);
        m_fixture.pass().settings.returned.detect = U("0");
        for (const char* address : {"ann@example.org", "bob@example.org", "carl@example.org"})
            m_fixture.AddMember(U(address), MemberStatus::Active);
    }

    void Deliver(const QString& from, const QString& subject, const QString& to = U("jazz@example.org"))
    {
        Dovecot().Deliver(m_account, SimpleMessage(from, subject, {}, to));
    }
    void UsePop3() { m_fixture.UseMailbox(m_account, Dovecot().pop3Port(), false); }
    void UseImap() { m_fixture.UseMailbox(m_account, Dovecot().imapPort(), true); }
    int StatusOf(const char* address) { return m_fixture.MemberStatusOf(U(address)); }
    const QStringList& Lines() const { return m_fixture.reporter.lines; }
    std::string Log() const { return testing::Dump(Lines()); }

    testing::TestDatabase m_database;
    testing::MailboxDataFolder m_data;
    testing::ListWorkFixture m_fixture;
    TestAccount m_account;
};

TEST_F(ReceiveTest, AnEmptyPop3MailboxSaysSo)
{
    UsePop3();
    EXPECT_TRUE(ReceiveMessagesPop3(m_fixture.work()));
    const QString port = QString::number(Dovecot().pop3Port());
    const QStringList expected = {
        U(""),
        U("<List: Jazz>"),
        U("<Connecting to POP3 Mailserver localhost on Port ") + port + U(">"),
        U("<List-Email: jazz@example.org>"),
        U("<POP3-User: ") + m_account.user + U(">"),
        U("\"Jazz\" Connected to localhost on Port ") + port,
        U("\"Jazz\" 0 Message(s) in POP3-Mailbox: ") + m_account.user,
        U("\"Jazz\" No Mail"),
        U("\"Jazz\" Disconnected"),
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(ReceiveTest, Pop3DeletesWhatTheRulesFinishedAndNothingElse)
{
    Deliver(U("ann@example.org"), U("unsubscribe"));
    Deliver(U("dan@example.org"), U("Hello"));
    Deliver(U("Bob <bob@example.org>"), U("Re: unsubscribe"));
    UsePop3();
    ReceiveMessagesPop3(m_fixture.work());

    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(StatusOf("bob@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(Subjects(m_account), QStringList{U("Hello")});
    for (const char* line : {"\"Jazz\" 3 Message(s) received", "\"Jazz\" Delete Message(s) from POP3 ...",
                             "\"Jazz\" 2 Message(s) deleted", "\"Jazz\" 3 [Remove] USER=bob@example.org"})
        EXPECT_TRUE(Lines().contains(U(line))) << line << "\n" << Log();
    EXPECT_TRUE(m_fixture.session().DeletionQueue().isEmpty());
}

TEST_F(ReceiveTest, Pop3ReadsNoMoreThanTheLimit)
{
    for (int i = 0; i < 5; ++i)
        Deliver(U("ann@example.org"), U("Note %1").arg(i));
    m_fixture.pass().settings.maxMessages = 2;
    UsePop3();
    m_fixture.session().SetMaxCount(2); // as the pass sets it
    ReceiveMessagesPop3(m_fixture.work());
    EXPECT_TRUE(Lines().contains(U("\"Jazz\" 2 Message(s) received"))) << Log();
    // Messages were left unread, so this was no whole reading of the mailbox for the notes.
    EXPECT_FALSE(QFile::exists(m_data.Path(U("received/L1.read"))));

    m_fixture.pass().settings.maxMessages = 0;
    m_fixture.session().SetMaxCount(0);
    ReceiveMessagesPop3(m_fixture.work());
    EXPECT_TRUE(QFile::exists(m_data.Path(U("received/L1.read"))));
}

TEST_F(ReceiveTest, AnAliasListTakesOnlyMailToItsOwnAddress)
{
    m_fixture.list().pop.alias = true;
    Deliver(U("ann@example.org"), U("unsubscribe"), U("Other <Other@Example.org>"));
    Deliver(U("bob@example.org"), U("unsubscribe"), U("The Jazz List <JAZZ@example.org>"));
    UsePop3();
    ReceiveMessagesPop3(m_fixture.work());
    EXPECT_TRUE(Lines().contains(U("\"Jazz\" Message 1/2 not for this List (To: other@example.org)")))
        << Log();
    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::Active));
    EXPECT_EQ(StatusOf("bob@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(Subjects(m_account), QStringList{U("unsubscribe")});
}

TEST_F(ReceiveTest, APop3ServerThatCannotBeReachedIsReported)
{
    const quint16 port = ClosedPort();
    m_fixture.UseMailbox(m_account, port, false);
    EXPECT_TRUE(ReceiveMessagesPop3(m_fixture.work()));
    const QString line = U("\"Jazz\" Error: Failed to connect to localhost; Invalid hostname or port.");
    EXPECT_TRUE(Lines().contains(line)) << Log();
    EXPECT_EQ(m_fixture.reporter.lastError, line);
    EXPECT_EQ(Lines().last(), U("\"Jazz\" Disconnected"));
}

TEST_F(ReceiveTest, AStopInTheMiddleStillDeletesWhatWasFinished)
{
    for (const char* from : {"ann@example.org", "bob@example.org", "carl@example.org"})
        Deliver(U(from), U("unsubscribe"));
    // The loop and the rules ask once each for the first message; the loop's question for the second
    // is answered with the stop.
    m_fixture.reporter.stopWhen = [](int call) { return call >= 3; };
    UsePop3();
    ReceiveMessagesPop3(m_fixture.work());
    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(StatusOf("bob@example.org"), int(MemberStatus::Active));
    EXPECT_EQ(Subjects(m_account).size(), 2);
    EXPECT_TRUE(Lines().contains(U("\"Jazz\" 1 Message(s) deleted"))) << Log();
    EXPECT_EQ(Lines().last(), U("\"Jazz\" Disconnected"));
}

// A server that will not delete: the client's posting stays the one mailing of its message, which stays on
// the server and, read again at the next pass, is known and becomes no second one.
TEST_F(ReceiveTest, APop3DeletionThatFailsLeavesOneMailingForTheMessage)
{
    using Step = testing::ScriptedServer;
    const QByteArray posting = SimpleMessage(testing::kClient, U("News pw-send"), U("Hello"));
    testing::ScriptedServer server(
        {
            Step::Send("+OK ready"),
            Step::Expect("USER .*"),
            Step::Send("+OK"),
            Step::Expect("PASS .*"),
            Step::Send("+OK"),
            Step::Expect("UIDL"),
            Step::Send("+OK"),
            Step::Send("1 u1"),
            Step::Send("."),
            Step::Expect("TOP 1 2"),
            Step::Send("+OK"),
            Step::SendRaw(posting),
            Step::Send("."),
            Step::Expect("RETR 1"),
            Step::Send("+OK"),
            Step::SendRaw(posting),
            Step::Send("."),
            Step::Expect("DELE 1"),
            Step::Send("-ERR the mailbox is locked"),
            Step::Expect("RSET"),
            Step::Send("+OK"),
            Step::Expect("QUIT"),
            Step::Send("+OK"),
        },
        2);
    m_fixture.UseMailbox(m_account, server.port(), false);
    m_fixture.AddClient(testing::kClient, U("pw-send"), U("pw-test"));
    ReceiveMessagesPop3(m_fixture.work());

    const QStringList lines = Lines();
    const qsizetype deleteFailed = lines.indexOf(U("Error: POP3 DELETE FAILED"));
    ASSERT_GE(deleteFailed, 0) << Log();
    EXPECT_EQ(m_fixture.reporter.lastError, U("Error: POP3 DELETE FAILED"));
    EXPECT_TRUE(m_fixture.session().SessionTasks().isEmpty());

    ReceiveMessagesPop3(m_fixture.work()); // the next pass reads the message again
    EXPECT_EQ(server.Mismatch(), QString());
    storage::ATASKS tasks(*m_database.connection);
    ASSERT_TRUE(tasks.Open());
    ASSERT_FALSE(tasks.IsEOF()) << Log();
    EXPECT_EQ(tasks.STATUS, int(storage::TaskStatus::Waiting));
    tasks.MoveNext();
    EXPECT_TRUE(tasks.IsEOF()) << "one mailing, not two";
}

TEST_F(ReceiveTest, AnEmptyImapInboxMakesTheFolderAndSaysSo)
{
    UseImap();
    EXPECT_TRUE(ReceiveMessagesImap(m_fixture.work()));
    const QString port = QString::number(Dovecot().imapPort());
    const QStringList expected = {
        U(""),
        U("<List: Jazz>"),
        U("<Connecting to IMAP Mailserver localhost on Port ") + port + U(">"),
        U("<Processed Messages will be moved to the Folder \"Inbox.Calvetta\">"),
        U("<List-Email: jazz@example.org>"),
        U("<IMAP-User: ") + m_account.user + U(">"),
        U("\"Jazz\" Created IMAP Folder \"Inbox.Calvetta\""),
        U("\"Jazz\" 0 total Messages in INBOX"),
    };
    EXPECT_EQ(Lines(), expected);
    m_fixture.reporter.lines.clear();
    ReceiveMessagesImap(m_fixture.work());
    EXPECT_FALSE(Lines().contains(expected[6])); // it exists now
}

TEST_F(ReceiveTest, ImapMovesWhatTheRulesFinishedAndExpungesTheInbox)
{
    Deliver(U("ann@example.org"), U("unsubscribe"));
    Deliver(U("dan@example.org"), U("Hello"));
    UseImap();
    EXPECT_TRUE(ReceiveMessagesImap(m_fixture.work()));
    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(Subjects(m_account), QStringList{U("Hello")});
    EXPECT_EQ(Subjects(m_account, U("Inbox.Calvetta")), QStringList{U("unsubscribe")});
    EXPECT_TRUE(Lines().contains(U("\"Jazz\" 2 total Messages in INBOX"))) << Log();
    EXPECT_TRUE(Lines().contains(U("\"Jazz\" 2 [NLM] From: dan@example.org Subject: Hello"))) << Log();
    EXPECT_EQ(Lines().last(), U("\"Jazz\" IMAP Expunge Inbox"));
}

TEST_F(ReceiveTest, AMessageFlaggedDeletedElsewhereHoldsTheExpungeBack)
{
    Deliver(U("dan@example.org"), U("Old"));
    Deliver(U("ann@example.org"), U("unsubscribe"));
    {
        mail::KitImap imap;
        imap.SetPort(Dovecot().imapPort());
        ASSERT_TRUE(imap.Connect(QLatin1String(testing::kMailHost)));
        ASSERT_TRUE(imap.Login(m_account.user, m_account.password));
        ASSERT_TRUE(imap.SelectMailbox(U("Inbox")));
        const auto bundle = imap.FetchSequenceHeaders(1, 1);
        ASSERT_TRUE(bundle && bundle->MessageCount() == 1);
        ASSERT_TRUE(imap.SetMailFlag(*bundle->GetEmail(0), U("Deleted"), true));
    }
    UseImap();
    ReceiveMessagesImap(m_fixture.work());
    EXPECT_TRUE(Lines().contains(U("\"Jazz\" Message 1/2 ignored. Message has flag \"Deleted\"."))) << Log();
    EXPECT_FALSE(Lines().contains(U("\"Jazz\" IMAP Expunge Inbox")));
    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::Removed));
    // Moved, but still in the inbox with its flag until an expunge.
    EXPECT_EQ(Subjects(m_account).size(), 2);
    EXPECT_EQ(Subjects(m_account, U("Inbox.Calvetta")), QStringList{U("unsubscribe")});
}

TEST_F(ReceiveTest, ImapReadsTheOldestMessagesUpToTheLimit)
{
    Deliver(U("ann@example.org"), U("unsubscribe"));
    Deliver(U("bob@example.org"), U("unsubscribe"));
    Deliver(U("carl@example.org"), U("unsubscribe"));
    m_fixture.pass().settings.maxMessages = 2;
    UseImap();
    ReceiveMessagesImap(m_fixture.work());
    EXPECT_EQ(StatusOf("bob@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(StatusOf("carl@example.org"), int(MemberStatus::Active));
    EXPECT_EQ(Subjects(m_account), QStringList{U("unsubscribe")});
    EXPECT_FALSE(QFile::exists(m_data.Path(U("received/L1.read"))));
}

TEST_F(ReceiveTest, AnImapServerThatCannotBeReachedIsReported)
{
    const quint16 port = ClosedPort();
    m_fixture.UseMailbox(m_account, port, true);
    EXPECT_FALSE(ReceiveMessagesImap(m_fixture.work()));
    const QString line =
        U("\"Jazz\" Connection to localhost on Port %1 failed. Error: Invalid hostname or port.").arg(port);
    EXPECT_EQ(Lines().last(), line);
    EXPECT_EQ(m_fixture.reporter.lastError, line);

    m_fixture.list().pop.ssl = true;
    m_fixture.reporter.lines.clear();
    ReceiveMessagesImap(m_fixture.work());
    EXPECT_TRUE(Lines().contains(U("<Connecting to IMAP Mailserver localhost on Port %1 (SSL)>").arg(port)));
    EXPECT_EQ(Lines().last(),
              U("\"Jazz\" Connection to localhost (SSL) on Port %1 failed. Error: Invalid hostname or port.")
                  .arg(port));
}

} // namespace
} // namespace calvetta::service
