// What the rules do with one message of a list's mailbox, over either transport: the member table, the
// spool files, the counters, the logs, and whether the message leaves the mailbox.
#include "mailbox_fixture.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/dispatcher.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

using storage::MemberStatus;
using testing::Dump;
using testing::ListWorkFixture;
using testing::SimpleMessage;

using testing::U;

const QString kAnn = QStringLiteral("ann@example.org");

using testing::SimpleMessage;

class DispatchTest
{
protected:
    explicit DispatchTest(Transport transport)
        : m_database(testing::DatabaseWithTables(testing::Backend::Embedded)),
          m_fixture(*m_database.connection, m_data, testing::JazzList(m_data)),
          m_mailbox(m_fixture.Mailbox(transport, {}))
    {
        storage::Database::CreateTable(*m_database.connection, m_fixture.list().memberTable);
    }

    // Puts the message into the mailbox and through the rules; its position is returned.
    int Dispatch(const QString& from, const QString& subject, const QString& body = {})
    {
        const int position = m_mailbox.Add(SimpleMessage(from, subject, body));
        DispatchMessage(m_fixture.work(), position, from, subject);
        return position;
    }

    void AddMember(const QString& address, MemberStatus status) { m_fixture.AddMember(address, status); }
    int StatusOf(const QString& address) { return m_fixture.MemberStatusOf(address); }
    storage::CListRecord& List() { return m_fixture.list(); }
    MailboxSettings& Settings() { return m_fixture.pass().settings; }

    testing::TestDatabase m_database;
    testing::MailboxDataFolder m_data;
    ListWorkFixture m_fixture;
    testing::FakeMailbox& m_mailbox;
    testing::RecordingReporter& m_reporter = m_fixture.reporter;
};

class DispatcherTest : public ::testing::TestWithParam<Transport>, public DispatchTest
{
protected:
    DispatcherTest() : DispatchTest(GetParam()) {}
};

// Where IMAP differs: a message changes nothing until it has been moved, and what no rule took stays.
class ImapDispatcherTest : public ::testing::Test, public DispatchTest
{
protected:
    ImapDispatcherTest() : DispatchTest(Transport::Imap) {}
};

TEST_P(DispatcherTest, BlacklistedSenderIsDroppedBeforeAnyOtherRule)
{
    m_fixture.pass().blacklist.SetEntries({U("spam.example")});
    m_fixture.AddClient(U("boss@spam.example"), U("pw"), U("tpw"));
    const int position = Dispatch(U("Boss <boss@spam.example>"), U(" pw Offer "));

    EXPECT_TRUE(m_mailbox.Finished(position));
    const QString line = U("\"Jazz\" 1 [Blacklisted] boss@spam.example Subject: pw Offer");
    EXPECT_TRUE(m_reporter.Logged(line)) << Dump(m_reporter.lines);
    EXPECT_EQ(m_reporter.lastError, line);
    EXPECT_EQ(m_reporter.syncLines, QStringList{U("L1|Blacklisted|boss@spam.example|pw Offer")});
}

TEST_F(ImapDispatcherTest, AnImapMoveThatFailsLeavesABlacklistedMessageUntouched)
{
    m_fixture.pass().blacklist.SetEntries({U("spam.example")});
    m_mailbox.moveFails = true;
    Dispatch(U("boss@spam.example"), U("Offer"));
    EXPECT_TRUE(m_reporter.lines.isEmpty()) << Dump(m_reporter.lines);
    EXPECT_TRUE(m_reporter.syncLines.isEmpty());
}

TEST_P(DispatcherTest, ConfirmationMakesAWaitingMemberActive)
{
    List().doubleOptIn = 1;
    AddMember(kAnn, MemberStatus::AwaitingConfirmation);
    const QString tag = MakeAddressTags(List(), kAnn).confirm;
    const int position = Dispatch(U("Ann <Ann@Example.org>"), U("Re: Please confirm ") + tag);

    EXPECT_EQ(StatusOf(kAnn), int(MemberStatus::Active));
    EXPECT_EQ(m_fixture.Spool("send.sub"), QStringList{kAnn});
    EXPECT_EQ(m_fixture.work().counters.added, 1);
    EXPECT_TRUE(m_reporter.Logged(U("\"Jazz\" 1 [Subscribe] USER=ann@example.org")));
    EXPECT_EQ(m_reporter.syncLines, QStringList{U("L1|Subscribe|ann@example.org| ")});
    EXPECT_TRUE(m_mailbox.Finished(position));

    // A reply from an address without a row is answered with the error response.
    const QString bobTag = MakeAddressTags(List(), U("bob@example.org")).confirm;
    Dispatch(U("bob@example.org"), bobTag);
    EXPECT_EQ(m_fixture.Spool("error"), QStringList{U("bob@example.org")});
    EXPECT_TRUE(m_reporter.Logged(U("\"Jazz\" Error: Update Pending (double opt-in) USER=bob@example.org")));
}

TEST_F(ImapDispatcherTest, ImapConfirmationWaitsForTheMove)
{
    List().doubleOptIn = 1;
    AddMember(kAnn, MemberStatus::AwaitingConfirmation);
    m_mailbox.moveFails = true;
    Dispatch(kAnn, MakeAddressTags(List(), kAnn).confirm);
    EXPECT_EQ(StatusOf(kAnn), int(MemberStatus::AwaitingConfirmation));
    EXPECT_TRUE(m_fixture.Spool("send.sub").isEmpty());
    EXPECT_EQ(m_fixture.work().counters.added, 0);
    EXPECT_TRUE(m_reporter.lines.isEmpty()) << Dump(m_reporter.lines);
}

TEST_P(DispatcherTest, RemoveRequestMarksTheMemberRemoved)
{
    AddMember(kAnn, MemberStatus::Active);
    const int position = Dispatch(kAnn, U("AW: Unsubscribe"));
    EXPECT_EQ(StatusOf(kAnn), int(MemberStatus::Removed));
    EXPECT_EQ(m_fixture.Spool("send.rem"), QStringList{kAnn});
    EXPECT_EQ(m_fixture.work().counters.removed, 1);
    EXPECT_TRUE(m_reporter.Logged(U("\"Jazz\" 1 [Remove] USER=ann@example.org")));
    EXPECT_EQ(m_reporter.syncLines.value(0), U("L1|Remove|ann@example.org| "));
    // IMAP: the remove handler moved the message when it fetched it.
    EXPECT_TRUE(m_mailbox.Finished(position));

    // Removed already: the error response, and the row stays as it was.
    Dispatch(kAnn, U("unsubscribe"));
    EXPECT_EQ(m_fixture.Spool("error"), QStringList{kAnn});
    EXPECT_TRUE(m_reporter.Logged(U("\"Jazz\" Error: Update (Remove) member USER=ann@example.org")));

    // No row yet: one is added as removed, and the goodbye goes out.
    Dispatch(U("new@example.org"), U("unsubscribe"));
    EXPECT_EQ(StatusOf(U("new@example.org")), int(MemberStatus::Removed));
    EXPECT_EQ(m_fixture.Spool("send.rem"), (QStringList{kAnn, U("new@example.org")}));
}

TEST_P(DispatcherTest, RemoveRequestNamingAnotherAddressRemovesThatOne)
{
    AddMember(U("old@example.org"), MemberStatus::Active);
    Dispatch(kAnn, U("unsubscribe"), U("EMAIL: Old@Example.org"));
    EXPECT_EQ(StatusOf(U("old@example.org")), int(MemberStatus::Removed));
    EXPECT_EQ(StatusOf(kAnn), -1);
}

TEST_P(DispatcherTest, SubscribeRequestAddsTheMemberWithTheListsStatus)
{
    const int position = Dispatch(U("Ann <ann@example.org>"), U("Subscribe"));
    EXPECT_EQ(StatusOf(kAnn), int(MemberStatus::Active));
    EXPECT_EQ(m_fixture.Spool("send.sub"), QStringList{kAnn});
    EXPECT_EQ(m_fixture.work().counters.added, 1);
    EXPECT_TRUE(m_mailbox.Finished(position));

    List().doubleOptIn = 1;
    Dispatch(U("bob@example.org"), U("subscribe"), U("EMAIL: carl@example.org"));
    EXPECT_EQ(StatusOf(U("carl@example.org")), int(MemberStatus::AwaitingConfirmation));
    EXPECT_EQ(m_fixture.Spool("dopt.sub"), QStringList{U("carl@example.org")});
    EXPECT_EQ(m_fixture.work().counters.addPending, 1);
}

TEST_P(DispatcherTest, AnInactiveListLeavesEveryRequestAlone)
{
    List().main.active = 0;
    AddMember(kAnn, MemberStatus::Active);
    const int position = Dispatch(kAnn, U("unsubscribe"));
    EXPECT_EQ(StatusOf(kAnn), int(MemberStatus::Active));
    EXPECT_FALSE(m_mailbox.Finished(position));
    EXPECT_TRUE(m_reporter.lines.isEmpty()) << Dump(m_reporter.lines);
}

TEST_P(DispatcherTest, AStopRequestLeavesTheMessageAlone)
{
    m_reporter.stopWhen = [](int) { return true; };
    AddMember(kAnn, MemberStatus::Active);
    const int position = Dispatch(kAnn, U("unsubscribe"));
    EXPECT_EQ(StatusOf(kAnn), int(MemberStatus::Active));
    EXPECT_FALSE(m_mailbox.Finished(position));
}

// A crash between the move and the member table must repeat the request, not lose it: the message is
// claimed (copied) first, and flagged only once the member's new status is stored.
TEST_F(ImapDispatcherTest, ARequestLeavesTheInboxOnlyOnceItsWorkIsStored)
{
    AddMember(kAnn, MemberStatus::Active);
    List().doubleOptIn = 1;
    AddMember(U("bob@example.org"), MemberStatus::AwaitingConfirmation);
    const QStringList addresses = {kAnn, U("bob@example.org"), U("carl@example.org")};
    std::vector<int> statusesAtFinish;
    m_mailbox.onFinish = [&](int position) { statusesAtFinish.push_back(StatusOf(addresses[position])); };
    Dispatch(kAnn, U("unsubscribe"));
    Dispatch(U("bob@example.org"), MakeAddressTags(List(), U("bob@example.org")).confirm);
    Dispatch(U("carl@example.org"), U("subscribe"));
    EXPECT_EQ(m_mailbox.claimed, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(m_mailbox.finished, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(statusesAtFinish.size(), 3u);
    EXPECT_EQ(statusesAtFinish[0], int(MemberStatus::Removed));
    EXPECT_EQ(statusesAtFinish[1], int(MemberStatus::Active));
    EXPECT_EQ(statusesAtFinish[2], int(MemberStatus::AwaitingConfirmation));
}

TEST_F(ImapDispatcherTest, OrdinaryMailWithoutDetectionStaysInTheImapInbox)
{
    Settings().returned.detect = U("0");
    const int position = Dispatch(U("Dan <dan@example.org>"), U("  Hello there "));
    EXPECT_FALSE(m_mailbox.Finished(position));
    EXPECT_EQ(m_mailbox.fetches, 0);
    EXPECT_TRUE(m_reporter.Logged(U("\"Jazz\" 1 [NLM] From: dan@example.org Subject: Hello there")))
        << Dump(m_reporter.lines);
}

TEST_F(ImapDispatcherTest, ReturnedMailLeavesTheImapInbox)
{
    Settings().returned.hardBounce = U("1");
    AddMember(U("gone@example.org"), MemberStatus::Active);
    m_fixture.classifier.examines = true;
    m_fixture.classifier.type = 1;
    m_fixture.classifier.address = U("gone@example.org");
    const int position = Dispatch(U("MAILER-DAEMON@example.net"), U("Undelivered Mail Returned to Sender"));
    EXPECT_TRUE(m_mailbox.Finished(position));
    EXPECT_NE(StatusOf(U("gone@example.org")), int(MemberStatus::Active));
}

INSTANTIATE_TEST_SUITE_P(Transports, DispatcherTest, ::testing::Values(Transport::Pop3, Transport::Imap),
                         [](const auto& info) { return info.param == Transport::Pop3 ? "Pop3" : "Imap"; });

} // namespace
} // namespace calvetta::service
