// The service program on a data folder whose disk fills up, a small disk of the test's own: a pass and a
// mailing meet the full disk where it matters (the spool files, the logs, the job database as it is made
// and as it grows), say what failed where it can still be said (the service log, else the console), lose
// no request, response or recipient, and finish once there is space again.
#include "../mailing/refusing_smtp_server.h"
#include "platform/clock.h"
#include "service_world.h"
#include "storage/scheduled_mailing.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <map>

namespace calvetta::testing {
namespace {

using storage::MemberStatus;

// Room for the data folder, its logs and a mailing's job database; the rest is filled when a test says.
constexpr qint64 kDiskBytes = 1024 * 1024;
constexpr int kMembers = 6;

QString Member(int i)
{
    return QStringLiteral("m%1@example.org").arg(i);
}

class FullDiskTest : public ::testing::TestWithParam<bool>
{
protected:
    FullDiskTest() : m_disk(kDiskBytes), m_world(GetParam(), m_disk.Path())
    {
        m_world.SetLauncher(m_disk.Enter());
    }

    // Said in the service log or, where the log could not take it, on the console.
    bool Said(const QString& text)
    {
        for (const QString& line : m_world.ServiceLog())
            if (line.contains(text))
                return true;
        return QString::fromLocal8Bit(m_world.output()).contains(text);
    }
    // The lines of the service log, the sync logs and the console that hold `text`.
    int TimesSaid(const QString& text)
    {
        const QStringList console = QString::fromLocal8Bit(m_world.output()).split(QLatin1Char('\n'));
        return int((m_world.ServiceLog() + m_world.SyncLog() + console).filter(text).size());
    }
    std::string Everything()
    {
        return Dump(m_world.ServiceLog()) + "\n--- console\n" + m_world.output().toStdString();
    }

    void AddMembers()
    {
        for (int i = 0; i < kMembers; ++i)
            m_world.AddMember(Member(i), MemberStatus::Active);
    }

    // A mailing to every member, due in a few seconds so that the test can fill the disk first.
    QString ScheduleSoon()
    {
        storage::TaskRow task =
            storage::NewMailingTask(QStringLiteral("L1"), calvetta::Clock::NowSeconds() + 3);
        task.SUBJECT = QStringLiteral("Autumn news");
        task.RECIPIENT = QStringLiteral("[EMAIL]");
        const QByteArray message = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
                                   "Hello [First]!\r\n";
        EXPECT_EQ(storage::ScheduleMailing(m_world.connection(), m_world.Data(), task, message), QString());
        return task.TASKID;
    }

    int TaskStatus()
    {
        const auto tasks = m_world.Tasks();
        return tasks.empty() ? -1 : tasks.front().STATUS;
    }

    // Every member once, and at most `repeats` messages more than that.
    static void ExpectEveryMemberMailed(const QStringList& delivered, int repeats)
    {
        std::map<QString, int> received;
        for (const QString& recipient : delivered)
            ++received[recipient];
        for (int i = 0; i < kMembers; ++i)
            EXPECT_GE(received[Member(i)], 1) << Member(i).toStdString();
        EXPECT_LE(delivered.size(), kMembers + repeats) << delivered.join(QLatin1Char(' ')).toStdString();
    }

    SmallDisk m_disk;
    ServiceWorld m_world;
};

INSTANTIATE_TEST_SUITE_P(Transports, FullDiskTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Imap" : "Pop3"; });

TEST_P(FullDiskTest, RequestsWhoseResponsesCannotBeSpooledWaitInTheMailboxUntilThereIsSpace)
{
    m_world.AddMember(QStringLiteral("bob@example.org"), MemberStatus::Active);
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    const QString list = m_world.ListAddress();
    m_world.Deliver(SimpleMessage(U("www-data@web.example.org"), U("Subscribe"),
                                  U("EMAIL: ann@example.org\r\nFirst: Ann\r\n"), list));
    m_world.Deliver(SimpleMessage(U("bob@example.org"), U("unsubscribe"), {}, list));

    m_disk.Fill();
    ASSERT_TRUE(m_world.Pass()) << Everything();
    EXPECT_TRUE(Said(U("Error: Cannot write spool file"))) << Everything();
    EXPECT_TRUE(m_world.MailTo(U("ann@example.org")).empty());
    EXPECT_TRUE(m_world.MailTo(U("bob@example.org")).empty());
    EXPECT_EQ(m_world.Inbox().size(), 2u);

    // With space again the next pass works both requests, and each gets its one response.
    m_disk.Free();
    ASSERT_TRUE(m_world.Pass()) << Everything();
    EXPECT_EQ(m_world.StatusOf(U("ann@example.org")), int(MemberStatus::AwaitingConfirmation));
    EXPECT_EQ(m_world.StatusOf(U("bob@example.org")), int(MemberStatus::Removed));
    EXPECT_EQ(m_world.MailTo(U("ann@example.org")).size(), 1u) << Everything();
    EXPECT_EQ(m_world.MailTo(U("bob@example.org")).size(), 1u) << Everything();
    EXPECT_TRUE(m_world.Inbox().empty()) << m_world.Inbox().size() << " left in the inbox";
    // Bob's removal, stored by the first pass, counts as done: his one response is the goodbye, and the
    // request is logged once.
    EXPECT_FALSE(Said(U("Error: Update (Remove) member"))) << Everything();
    EXPECT_EQ(TimesSaid(U("[Remove] <bob@example.org>")), 1) << Everything();
    EXPECT_EQ(TimesSaid(U("[Remove] USER=bob@example.org")), 1) << Everything();
}

// The job database cannot be made: the mailing is not ended unsent but stays being sent, taken up again
// at every due check, and mails everyone once the disk has room.
TEST_P(FullDiskTest, AMailingDueOnAFullDiskWaitsForSpaceAndThenReachesEveryMemberOnce)
{
    AddMembers();
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    ScheduleSoon();
    m_disk.Fill();

    ASSERT_TRUE(ServiceWorld::WaitUntil([&] {
        return Said(U("Send interrupted by a database error; the job is taken up again"));
    })) << Everything();
    EXPECT_TRUE(Said(U("Error: Cannot open job database file")) || Said(U("DB: Error: "))) << Everything();
    EXPECT_EQ(TaskStatus(), int(storage::TaskStatus::Sending));
    EXPECT_TRUE(m_world.MailTo(Member(0)).empty());

    m_disk.Free();
    ASSERT_TRUE(ServiceWorld::WaitUntil([&] { return TaskStatus() == int(storage::TaskStatus::Finished); }))
        << Everything();
    QStringList delivered;
    for (const SinkMessage& message : m_world.sink().ParsedMessages())
        if (message.recipients.front().startsWith(QLatin1Char('m')))
            delivered << message.recipients.front();
    ExpectEveryMemberMailed(delivered, 0);
    const auto tasks = m_world.Tasks();
    EXPECT_EQ(tasks.front().RECIPS, kMembers);
    EXPECT_EQ(tasks.front().ERRORS, 0);
}

// The disk fills while the server takes a message in, so that the job row of that delivery cannot be
// written: the run waits for space before it sends anything more, says so, and then goes on, so that
// nobody gets the mailing twice.
TEST_P(FullDiskTest, ADiskThatFillsInTheMiddleOfAMailingHoldsTheSendsUntilTheirRowsCanBeWritten)
{
    constexpr int kHeld = 3;
    RefusingSmtpServer server;
    HeldAnswer held(server, kHeld);
    m_world.StoreList(server.port());
    AddMembers();
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    ScheduleSoon();

    ASSERT_TRUE(held.WaitUntilHeld());
    m_disk.Fill();
    held.Release();
    ASSERT_TRUE(ServiceWorld::WaitUntil([&] {
        return Said(
            U("Waiting for the job database to take the change (disk full?); sending goes on once it does"));
    })) << Everything();
    EXPECT_TRUE(Said(U("DB: Update Error: database or disk is full"))) << Everything();
    // A while of waiting, as long as several due checks, sends nothing more.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    EXPECT_EQ(server.Delivered().size(), kHeld) << Everything();
    EXPECT_EQ(TaskStatus(), int(storage::TaskStatus::Sending));

    m_disk.Free();
    ASSERT_TRUE(ServiceWorld::WaitUntil([&] { return TaskStatus() == int(storage::TaskStatus::Finished); }))
        << Everything();
    ExpectEveryMemberMailed(server.Delivered(), 0);
}

// A stop of the service while the run waits for space ends the mailing as any stop does: nobody more is
// mailed, then or at the next start.
TEST_P(FullDiskTest, AStopWhileTheRunWaitsForSpaceEndsTheMailing)
{
    constexpr int kHeld = 3;
    RefusingSmtpServer server;
    HeldAnswer held(server, kHeld);
    m_world.StoreList(server.port());
    AddMembers();
    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    ScheduleSoon();

    ASSERT_TRUE(held.WaitUntilHeld());
    m_disk.Fill();
    held.Release();
    ASSERT_TRUE(ServiceWorld::WaitUntil([&] { return Said(U("Waiting for the job database")); }))
        << Everything();
    m_world.Stop();
    m_disk.Free();
    EXPECT_TRUE(Said(U("Send terminated by request..."))) << Everything();
    EXPECT_FALSE(Said(U("Send interrupted by a database error"))) << Everything();
    EXPECT_EQ(TaskStatus(), int(storage::TaskStatus::Finished));

    ASSERT_TRUE(m_world.Start()) << m_world.output().toStdString();
    ASSERT_TRUE(m_world.Pass()) << Everything();
    // Only the client's report of the ended mailing joins the members' messages.
    EXPECT_EQ(server.Delivered(), (QStringList{Member(0), Member(1), Member(2), kClient})) << Everything();
}

} // namespace
} // namespace calvetta::testing
