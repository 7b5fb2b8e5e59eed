// The service program at work on a list's mailbox through a real Dovecot, over POP3 and over IMAP: the
// life of members and a client from the first form mail to the goodbye, a pass killed in the middle and
// a pass whose SMTP server is down, and a valid request behind hostile mail.
#include "service_world.h"

#include <gtest/gtest.h>

namespace calvetta::testing {
namespace {

using storage::MemberStatus;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The texts of the log lines, without their time stamps.
QStringList Texts(const QStringList& lines)
{
    QStringList texts;
    for (const QString& line : lines)
        texts << line.mid(9);
    return texts;
}

// A delivery status notification of the kind Postfix sends, for a member whose mailbox is gone.
QByteArray Bounce(const QString& to, const QString& member)
{
    return QStringLiteral(
               "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\nTo: %1\r\n"
               "Subject: Undelivered Mail Returned to Sender\r\nDate: Tue, 5 Mar 2024 09:31:00 +0100\r\n"
               "Message-ID: <bounce-1@mx.example.net>\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B1\"\r\n\r\n"
               "--B1\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
               "This is the mail system at host mx.example.net.\r\n\r\n"
               "I'm sorry to have to inform you that your message could not\r\n"
               "be delivered to one or more recipients.\r\n\r\n"
               "<%2>: host mx.example.net said: 550 5.1.1 <%2>: Recipient address rejected: User "
               "unknown\r\n\r\n"
               "--B1\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; "
               "mx.example.net\r\n\r\n"
               "Final-Recipient: rfc822; %2\r\nAction: failed\r\nStatus: 5.1.1\r\n"
               "Diagnostic-Code: smtp; 550 5.1.1 <%2>: Recipient address rejected: User unknown\r\n\r\n"
               "--B1\r\nContent-Type: text/rfc822-headers\r\n\r\nFrom: %1\r\nTo: %2\r\nSubject: News\r\n\r\n"
               "--B1--\r\n")
        .arg(to, member)
        .toUtf8();
}

class EndToEndTest : public ::testing::TestWithParam<bool>
{
protected:
    EndToEndTest() : m_world(GetParam()) {}

    bool Logged(const QString& text) const { return Texts(m_world.ServiceLog()).contains(text); }
    std::string Log() const { return Dump(m_world.ServiceLog()); }
    int StatusOf(const char* address) { return m_world.StatusOf(U(address)); }

    // The mailbox is empty once a pass has dealt with everything in it.
    void ExpectMailboxDealtWith()
    {
        EXPECT_TRUE(m_world.Inbox().empty()) << m_world.Inbox().size() << " left in the inbox";
    }

    ServiceWorld m_world;
};

INSTANTIATE_TEST_SUITE_P(Transports, EndToEndTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Imap" : "Pop3"; });

TEST_P(EndToEndTest, MembersAndAClientFromTheFormToTheGoodbye)
{
    const QString list = m_world.ListAddress();
    m_world.AddMember(U("bob@example.org"), MemberStatus::Active);
    m_world.AddMember(U("carl@example.org"), MemberStatus::Active);
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();

    // The web form's mail subscribes Ann, who is asked to confirm; the client gets its instruction.
    m_world.Deliver(SimpleMessage(U("www-data@web.example.org"), U("Subscribe"),
                                  U("EMAIL: Ann@Example.org\r\nFirst: Ann\r\n"), list));
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::AwaitingConfirmation)) << Log();
    EXPECT_EQ(m_world.ClientStatus(), 1);
    ASSERT_EQ(m_world.MailTo(kClient).size(), 1u);
    const auto request = m_world.MailTo(U("ann@example.org"));
    ASSERT_EQ(request.size(), 1u);
    const QString requestSubject = ServiceWorld::SubjectOf(request[0]);
    ExpectMailboxDealtWith();

    // Ann answers; the client tests its mailing, then posts it.
    m_world.Deliver(SimpleMessage(U("Ann <ann@example.org>"), U("Re: ") + requestSubject, {}, list));
    m_world.Deliver(SimpleMessage(kClient, U("Autumn news ") + kTestPassword, U("Hello [First]!"), list));
    m_world.Deliver(SimpleMessage(kClient, U("Autumn news ") + kSendPassword, U("Hello [First]!"), list));
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    EXPECT_EQ(StatusOf("ann@example.org"), int(MemberStatus::Active));
    // The request and the welcome; the mailing may have followed them already.
    int responses = 0;
    for (const SinkMessage& mail : m_world.MailTo(U("ann@example.org")))
        responses += ServiceWorld::SubjectOf(mail) == U("Autumn news") ? 0 : 1;
    EXPECT_EQ(responses, 2);
    ExpectMailboxDealtWith();
    const auto tasks = m_world.Tasks();
    ASSERT_EQ(tasks.size(), 1u) << Log();
    EXPECT_EQ(tasks[0].SUBJECT, U("Autumn news"));

    // The mailing goes out at the next due check, and the client gets its report.
    ASSERT_TRUE(ServiceWorld::WaitUntil([&] {
        const auto rows = m_world.Tasks();
        return !rows.empty() && rows[0].STATUS == int(storage::TaskStatus::Finished);
    })) << Log();
    for (const char* member : {"ann@example.org", "bob@example.org", "carl@example.org"}) {
        const auto mail = m_world.MailTo(U(member));
        ASSERT_FALSE(mail.empty()) << member;
        EXPECT_EQ(ServiceWorld::SubjectOf(mail.back()), U("Autumn news")) << member;
    }
    // Instruction, test, receipt and report; the report leaves after the mailing is marked finished.
    EXPECT_TRUE(ServiceWorld::WaitUntil([&] { return m_world.MailTo(kClient).size() >= 4u; }))
        << m_world.MailTo(kClient).size() << "\n"
        << Log();

    // Bob's mailbox is gone; Carl leaves.
    m_world.Deliver(Bounce(list, U("bob@example.org")));
    m_world.Deliver(SimpleMessage(U("carl@example.org"), U("RE: Unsubscribe"), {}, list));
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    EXPECT_EQ(StatusOf("bob@example.org"), int(MemberStatus::Returned)) << Log();
    EXPECT_EQ(StatusOf("carl@example.org"), int(MemberStatus::Removed));
    const auto goodbye = m_world.MailTo(U("carl@example.org"));
    EXPECT_EQ(goodbye.size(), 2u); // the mailing and the goodbye
    ExpectMailboxDealtWith();
    if (GetParam()) {
        EXPECT_EQ(m_world.Processed().size(), 6u);
    }

    m_world.Stop();
    const storage::StatRow day = m_world.TodaysStatistics();
    EXPECT_EQ(day.STAT_ADDED, 1);
    EXPECT_EQ(day.STAT_ADDPEND, 1);
    EXPECT_EQ(day.STAT_REMOVED, 1);
    EXPECT_EQ(day.STAT_RETURNED, 1);
    for (const char* line :
         {"\"Jazz\" 1 Subscribe 1st (double opt-in) USER=ann@example.org",
          "\"Jazz\" 1 [Subscribe] USER=ann@example.org", "\"Jazz\" 2 [Remove] USER=carl@example.org"})
        EXPECT_TRUE(Logged(U(line))) << line << "\n" << Log();
    const QStringList sync = Texts(m_world.SyncLog());
    for (const char* entry :
         {"[SubPending] <ann@example.org>", "[Subscribe] <ann@example.org>", "[Remove] <carl@example.org>"})
        EXPECT_TRUE(sync.contains(U(entry))) << entry << "\n" << Dump(sync);
}

TEST_P(EndToEndTest, AValidRequestBehindHostileMailIsStillServed)
{
    const QString list = m_world.ListAddress();
    m_world.AddMember(U("dora@example.org"), MemberStatus::Active);
    m_world.Deliver("From: a@example.org\r\nTo: " + QByteArray("g:").repeated(100000) + "\r\n\r\nbody\r\n");
    QByteArray nested = "From: a@example.org\r\nSubject: nest\r\n";
    for (int i = 0; i < 2000; ++i)
        nested += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b" +
                  QByteArray::number(i) + "\r\n";
    m_world.Deliver(nested);
    m_world.Deliver(
        "From: MAILER-DAEMON@x.example\r\nSubject: Undelivered Mail\r\nContent-Type: text/html\r\n\r\n" +
        QByteArray("<div>").repeated(100000) + "dora@example.org");
    m_world.Deliver("\x01\x02 not a message at all\r\n\r\n\xff\xfe");
    m_world.Deliver(SimpleMessage(U("Dora <dora@example.org>"), U("unsubscribe"), {}, list));
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    EXPECT_EQ(StatusOf("dora@example.org"), int(MemberStatus::Removed)) << Log();
    EXPECT_EQ(m_world.MailTo(U("dora@example.org")).size(), 1u);
}

TEST_P(EndToEndTest, ASmtpServerThatIsDownForAPassLosesNothing)
{
    const QString list = m_world.ListAddress();
    m_world.AddMember(U("eve@example.org"), MemberStatus::Active);
    m_world.StoreList(ClosedPort());
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    m_world.Deliver(SimpleMessage(U("eve@example.org"), U("unsubscribe"), {}, list));
    m_world.Deliver(SimpleMessage(U("fay@example.org"), U("subscribe"), {}, list));
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    EXPECT_EQ(StatusOf("eve@example.org"), int(MemberStatus::Removed));
    EXPECT_EQ(StatusOf("fay@example.org"), int(MemberStatus::AwaitingConfirmation));
    EXPECT_TRUE(m_world.sink().Messages().empty());

    m_world.StoreList(m_world.sink().port());
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    EXPECT_EQ(m_world.MailTo(U("eve@example.org")).size(), 1u) << Log();
    EXPECT_EQ(m_world.MailTo(U("fay@example.org")).size(), 1u);
    ExpectMailboxDealtWith();
}

TEST_P(EndToEndTest, APassKilledInTheMiddleLosesNothingAndDoublesNoMailing)
{
    const QString list = m_world.ListAddress();
    constexpr int kRequests = 150;
    m_world.AddMember(U("gus@example.org"), MemberStatus::Active);
    m_world.Deliver(SimpleMessage(kClient, U("Spring news ") + kSendPassword, U("Hello!"), list));
    for (int i = 0; i < kRequests; ++i)
        m_world.Deliver(SimpleMessage(U("n%1@example.org").arg(i), U("subscribe"), {}, list));

    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    m_world.Commands().WriteServiceCommand(storage::ServiceCommand::Synchronize);
    ASSERT_TRUE(ServiceWorld::WaitUntil(
        [&] { return Texts(m_world.ServiceLog()).filter(U("Subscribe 1st (double opt-in)")).size() >= 20; }));
    m_world.Kill();
    // The kill came in the middle of the mailbox.
    ASSERT_LT(Texts(m_world.ServiceLog()).filter(U("Subscribe 1st (double opt-in)")).size(), kRequests);

    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    ASSERT_TRUE(m_world.Pass()) << m_world.output().toStdString() << Log();
    ASSERT_TRUE(ServiceWorld::WaitUntil([&] {
        const auto tasks = m_world.Tasks();
        return !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), [](const storage::TaskRow& task) {
            return task.STATUS == int(storage::TaskStatus::Finished);
        });
    })) << Log();
    m_world.Stop();

    for (int i = 0; i < kRequests; ++i) {
        const QString address = U("n%1@example.org").arg(i);
        EXPECT_EQ(m_world.StatusOf(address), int(MemberStatus::AwaitingConfirmation)) << i;
        EXPECT_FALSE(m_world.MailTo(address).empty()) << "no confirmation request for " << i;
    }
    int mailings = 0;
    for (const SinkMessage& mail : m_world.MailTo(U("gus@example.org")))
        mailings += ServiceWorld::SubjectOf(mail) == U("Spring news") ? 1 : 0;
    EXPECT_EQ(mailings, 1) << Log();
    if (!GetParam()) {
        ExpectMailboxDealtWith();
        return;
    }
    // IMAP: what the killed pass moved is flagged in the inbox but was never expunged. Later sessions
    // pass over those messages and, having seen a flag that they did not set, do not expunge either;
    // every message is in the processing folder, and none waits unread in the inbox. A kill between the
    // copy and the flag leaves one message copied twice.
    EXPECT_GE(m_world.Processed().size(), std::size_t(kRequests + 1));
    EXPECT_LE(m_world.Processed().size(), std::size_t(kRequests + 2));
    EXPECT_EQ(m_world.UnflaggedInInbox(), 0);
    EXPECT_TRUE(Logged(U("\"Jazz\" Message 1/%1 ignored. Message has flag \"Deleted\".").arg(kRequests + 1)))
        << Log();
}

} // namespace
} // namespace calvetta::testing
