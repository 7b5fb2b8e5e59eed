// Whole mailings as the service runs them, from the task row and its files to the end state: to an SMTP
// server and into a pickup folder, with retry passes, a sending limit, a stop of each kind and the
// report, on each back end of the system's database.
#include "mailing_fixture.h"
#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "refusing_smtp_server.h"
#include "service/host/service_events.h"
#include "service/mailing/host_mailing.h"
#include "service/mailing/mailing_run.h"
#include "storage/recordsets.h"
#include "support/access_file_writer.h"
#include "support/mail_servers.h"
#include "support/test_database.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>

#include <QFile>
#include <QProcess>
#include <QScopeGuard>

namespace calvetta::testing {
namespace {

using service::MailingRun;
using storage::MemberStatus;
using storage::TaskRow;
using storage::TaskStatus;

const QString kTask = QStringLiteral("1F2E3D");
const QDateTime kPickedUp(QDate(2026, 5, 4), QTime(10, 0));

// Where a linked list's outside table lies.
enum class Outside
{
    Embedded,
    Access,
};

class MailingRunTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        m_database = MakeTestDatabase(GetParam());
        ASSERT_TRUE(storage::CreateFixedTables(connection()));
        Profile local(LocalSettings());
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), data.Path());
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), m_database.connectString);
        Shared(QStringLiteral("RETRY"), QStringLiteral("3"));
        WriteBytes(data.Path(QStringLiteral("send/%1.eml").arg(kTask)), kMailing);

        list = MemberListRow();

        task.TASKID = kTask;
        task.LISTID = list.LISTID;
        task.USERID = QStringLiteral("0");
        task.SEND_DATE = kPickedUp.toSecsSinceEpoch();
        task.SUBJECT = QStringLiteral("Autumn at the club");
        task.RECIPIENT = QStringLiteral("\"[First]\" <[EMAIL]>");
    }

    db::Connection& connection() { return *m_database.connection; }
    QString LocalSettings() const { return data.Path(QStringLiteral("local9.brenik")); }
    void Shared(const QString& key, const QString& value) const
    {
        Profile(data.Path(QStringLiteral("config9.brenik"))).Write(QStringLiteral("TAVO"), key, value);
    }

    // Stores the list and the task as the editor leaves them.
    void Store()
    {
        StoreList(connection(), list);
        storage::ATASKS tasks(connection());
        ASSERT_TRUE(tasks.Open());
        tasks.AddNew();
        static_cast<TaskRow&>(tasks) = task;
        ASSERT_TRUE(tasks.Update());
    }

    void SendTo(quint16 port)
    {
        list.SMTPPORT = port;
        Store();
    }

    bool Run(RecordingHost& runHost)
    {
        MailingRun run({LocalSettings(), data.Path(), runHost, runHost, [](std::chrono::milliseconds) {}});
        return run.RunTask(kTask);
    }
    bool Run() { return Run(host); }

    TaskRow StoredTask()
    {
        storage::ATASKS tasks(connection());
        tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), kTask);
        EXPECT_TRUE(tasks.Open());
        EXPECT_FALSE(tasks.IsEOF());
        return tasks;
    }

    int Received(const QString& address) { return testing::Received(connection(), address); }

    void MailLinkedList(Outside kind);

    TestDatabase m_database;
    DataFolder data;
    storage::ListRow list;
    TaskRow task;
    RecordingHost host;
};

INSTANTIATE_TEST_SUITE_P(Backends, MailingRunTest, kAllBackends, BackendName);

TEST_P(MailingRunTest, EveryActiveMemberGetsThePersonalMailingOnce)
{
    SmtpSink sink;
    AddMembers(connection(),
               {{U("ann@example.org"), MemberStatus::Active, U("Ann"), U("Paris")},
                {U("bob@example.org"), MemberStatus::Removed, U("Bob"), U("Paris")},
                {U("cy@example.org"), MemberStatus::Active, U("Cy"), U("Rome")},
                {U("dee@example.org"), MemberStatus::AwaitingConfirmation, U("Dee"), U("Oslo")}});
    SendTo(sink.port());
    const Clock::Override clock(kPickedUp.addSecs(30));

    EXPECT_TRUE(Run());

    std::map<QString, QByteArray> received;
    for (const SinkMessage& message : sink.ParsedMessages()) {
        ASSERT_EQ(message.recipients.size(), 1);
        EXPECT_EQ(message.sender, U("jazz@example.org"));
        EXPECT_TRUE(received.emplace(message.recipients.front(), message.message).second);
    }
    ASSERT_EQ(received.size(), 2u) << Dump(host.lines);
    EXPECT_TRUE(received[U("ann@example.org")].contains("Hello Ann in Paris!"));
    EXPECT_TRUE(received[U("cy@example.org")].contains("Hello Cy in Rome!"));
    EXPECT_TRUE(received[U("cy@example.org")].contains("To: \"Cy\" <cy@example.org>"));

    const TaskRow stored = StoredTask();
    EXPECT_EQ(stored.STATUS, static_cast<int>(TaskStatus::Finished));
    EXPECT_EQ(stored.RECIPS, 2);
    EXPECT_EQ(stored.SENT, 2);
    EXPECT_EQ(stored.ERRORS, 0);
    EXPECT_EQ(stored.START_DATE, kPickedUp.addSecs(30).toSecsSinceEpoch());
    EXPECT_EQ(stored.END_DATE, stored.START_DATE);
    EXPECT_EQ(Received(U("ann@example.org")), 1);
    EXPECT_EQ(Received(U("bob@example.org")), 0);

    EXPECT_TRUE(host.Logged(U("Total:2 Sent:2 Errors:0")));
    EXPECT_TRUE(host.Logged(U("End: Mon, 04 May 2026 10:00")));
    EXPECT_TRUE(host.LinesStartingWith(U("Report Message")).isEmpty());
    EXPECT_EQ(host.guiCommands, QStringList{U("UT")});
    const std::vector<std::pair<QString, QString>> jobs{{U("Jazz"), U("Autumn at the club")},
                                                        {U("n/a"), U("n/a")}};
    EXPECT_EQ(host.jobs, jobs);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), (MailingProgress{2, 2, 0, 0}));
}

// A linked list in pickup mode: the outside table gives the addresses and the personal values, and each
// message becomes a file for the local mail server; nothing goes over the network.
void MailingRunTest::MailLinkedList(Outside kind)
{
    const QStringList columns{U("mail"), U("First"), U("City")};
    const std::vector<QStringList> people{{U("ann@example.org"), U("Ann"), U("Paris")},
                                          {U("o'brien@example.org"), U("Pat"), U("Cork")},
                                          {U("zoe@example.org"), U("Zoë"), U("Zürich")},
                                          {QString(), U("Nobody"), U("Oslo")}};
    if (kind == Outside::Access) {
        const QString file = data.Path(QStringLiteral("people.mdb"));
        WriteAccessFile(file, QStringLiteral("people"), columns, people);
        list.EXTDBSTR = QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=") + file;
    } else {
        const QString file = data.Path(QStringLiteral("people.db"));
        const auto outside = db::Connection::CreateEmbedded(file);
        outside->Execute(QStringLiteral("CREATE TABLE people (mail TEXT, First TEXT, City TEXT)"));
        for (const QStringList& person : people)
            outside->Execute(QStringLiteral("INSERT INTO people VALUES (?, ?, ?)"),
                             {person[0], person[1], person[2]});
        list.EXTDBSTR = db::EmbeddedConnectString(file);
    }
    AddMembers(connection(), {});
    const QString pickup = data.Path(QStringLiteral("pickup"));
    ASSERT_TRUE(QDir().mkpath(pickup));
    list.SMTPAUTH = static_cast<int>(storage::SmtpMode::PickupFolder);
    list.SMTPSERVER = pickup;
    list.EXTTYPE = 1;
    list.EXTDBTABLE = QStringLiteral("people");
    list.EXTEMAILFIELD = QStringLiteral("mail");
    list.EXTNUMOFIELDS = 3;
    list.F1 = QStringLiteral("mail"); // the address column among the names is no personal field
    list.F2 = QStringLiteral("First");
    list.F3 = QStringLiteral("City");
    Store();

    EXPECT_TRUE(Run()) << Dump(host.lines);

    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(pickup).entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        const QByteArray file = ReadBytes(QDir(pickup).filePath(name));
        const QByteArray receiver = file.split('\n').value(1).trimmed();
        files[QString::fromUtf8(receiver)] = file;
    }
    ASSERT_EQ(files.size(), 3u) << Dump(host.lines);
    EXPECT_TRUE(files[U("x-receiver: ann@example.org")].contains("Hello Ann in Paris!"));
    EXPECT_TRUE(files[U("x-receiver: o'brien@example.org")].contains("Hello Pat in Cork!"));
    EXPECT_TRUE(files[U("x-receiver: zoe@example.org")].contains("Hello Zo=C3=AB in Z=C3=BCrich!"));
    EXPECT_EQ(StoredTask().STATUS, static_cast<int>(TaskStatus::Finished));
}

TEST_P(MailingRunTest, ALinkedListMailsIntoThePickupFolder)
{
    MailLinkedList(Outside::Embedded);
}

TEST_P(MailingRunTest, ALinkedListOnAnAccessFileMailsIntoThePickupFolder)
{
    MailLinkedList(Outside::Access);
}

TEST_P(MailingRunTest, RetryPassesReachTheRecipientsThatTheServerRefusedAtFirst)
{
    RefusingSmtpServer server;
    server.Refuse(U("bob@example.org"), -1);
    server.Refuse(U("cy@example.org"), 1, RefusingSmtpServer::Refusal::Temporary);
    AddMembers(
        connection(),
        {{U("ann@example.org")}, {U("bob@example.org")}, {U("cy@example.org")}, {U("dee@example.org")}});
    Shared(QStringLiteral("RETRY"), QStringLiteral("2"));
    SendTo(server.port());

    EXPECT_TRUE(Run());

    EXPECT_EQ(server.Delivered(),
              (QStringList{U("ann@example.org"), U("dee@example.org"), U("cy@example.org")}));
    EXPECT_EQ(server.Attempts().count(U("bob@example.org")), 3);
    EXPECT_EQ(host.LinesStartingWith(U("Error: Could not send message to: bob@example.org; ")).size(), 3);
    EXPECT_TRUE(host.Logged(U("Total:4 Sent:3 Errors:4")));
    EXPECT_TRUE(host.Logged(U("<Retry #2>")));
    const TaskRow stored = StoredTask();
    EXPECT_EQ(stored.SENT, 7);
    EXPECT_EQ(stored.ERRORS, 4);
    EXPECT_EQ(stored.STATUS, static_cast<int>(TaskStatus::Finished));
}

// The stop control and a cancel end the mailing for good, and the client that submitted it gets its
// report when its account asks for one.
TEST_P(MailingRunTest, AStopEndsTheMailingWithTheReportThatTheClientAskedFor)
{
    RefusingSmtpServer server;
    AddMembers(connection(), {{U("ann@example.org")}, {U("bob@example.org")}, {U("cy@example.org")}});
    ASSERT_TRUE(QDir().mkpath(data.Path(QStringLiteral("default"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/default/report.msg9"),
                            data.Path(QStringLiteral("default/report.msg9"))));
    storage::UserRow client;
    client.USERID = QStringLiteral("U1");
    client.LISTID = list.LISTID;
    client.USERNAME = QStringLiteral("Ann Lee");
    client.EMAIL =
        storage::Scramble(U(" Client@Example.com "), storage::ScrambleDirection::Encode, list.LISTID);
    client.USTATUS = 1;
    client.SENDREP = 1;
    {
        storage::AUSERDB clients(connection());
        ASSERT_TRUE(clients.OpenTable());
        clients.AddNew();
        static_cast<storage::UserRow&>(clients) = client;
        ASSERT_TRUE(clients.Update());
    }
    task.USERID = client.USERID;
    SendTo(server.port());

    host.stopWhen = [&](int) { return !server.Delivered().isEmpty(); };
    EXPECT_TRUE(Run());

    EXPECT_EQ(server.Delivered(), (QStringList{U("ann@example.org"), U("client@example.com")}));
    EXPECT_TRUE(host.Logged(U("Send terminated by request...")));
    EXPECT_TRUE(host.Logged(U("Report Message sent to: client@example.com"))) << Dump(host.lines);
    const TaskRow stored = StoredTask();
    EXPECT_EQ(stored.STATUS, static_cast<int>(TaskStatus::Finished));
    EXPECT_EQ(stored.RECIPS, 3);
    EXPECT_EQ(stored.SENT, 1);

    // A client that asks for no report, or whose account is off, gets none, and the log says nothing of one.
    for (const char* column : {"SENDREP", "USTATUS"}) {
        SCOPED_TRACE(column);
        connection().Execute(QStringLiteral("UPDATE \"TAVO9_USERS\" SET \"SENDREP\" = 1, \"USTATUS\" = 1"));
        connection().Execute(QStringLiteral("UPDATE \"TAVO9_USERS\" SET \"%1\" = 0").arg(U(column)));
        connection().Execute(QStringLiteral("UPDATE \"TAVO9_TASKS\" SET \"STATUS\" = 0"));
        RecordingHost again;
        EXPECT_TRUE(Run(again));
        EXPECT_EQ(StoredTask().STATUS, static_cast<int>(TaskStatus::Finished));
        EXPECT_TRUE(again.LinesStartingWith(U("Report Message")).isEmpty());
        EXPECT_TRUE(again.LinesStartingWith(U("Error: Could not send Report")).isEmpty());
    }
    EXPECT_EQ(server.Delivered().size(), 4); // the rest of the mailing, and one report
}

// Through the service's own channel: the main program's cancel, written into the command file while the
// mailing runs, ends it for good; the machine going down leaves it being sent. The progress keys follow.
class ChannelTest : public MailingRunTest
{
protected:
    // Sends to four members through the channel; once `taken` messages are delivered (0: as the run
    // starts) the machine goes down or the main program cancels the mailing.
    void StopAfter(int taken, bool shutdown)
    {
        AddMembers(
            connection(),
            {{U("ann@example.org")}, {U("bob@example.org")}, {U("cy@example.org")}, {U("dee@example.org")}});
        SendTo(server.port());

        storage::CommandFile file(data.Path());
        service::StopEvent stop;
        service::CommandChannel channel(file, stop);
        service::ServiceLog log(data.Path());
        channel.BeginWork(storage::ServiceStatus::Sending(kTask));
        const auto act = [&] {
            if (shutdown)
                stop.Set(service::StopKind::Shutdown);
            else
                storage::CommandFile(data.Path()).WriteServiceCommand(storage::ServiceCommand::Cancel(kTask));
        };
        if (taken == 0)
            act();
        server.AfterEachMessage([&](int delivered) {
            if (delivered == taken)
                act();
        });
        // The action holds this call's locals: a resumed run later in the test must not reach them.
        const auto forget = qScopeGuard([this] { server.AfterEachMessage([](int) {}); });
        const service::ServiceSettings settings{LocalSettings(), data.Path(), m_database.connectString};

        EXPECT_TRUE(service::RunMailingTask(kTask, settings, channel, file, log));

        EXPECT_EQ(server.Delivered().size(), taken);
        const TaskRow stored = StoredTask();
        EXPECT_EQ(stored.STATUS, static_cast<int>(shutdown ? TaskStatus::Sending : TaskStatus::Finished));
        EXPECT_EQ(stored.RECIPS, 4) << "the report counts the recipients however early the stop came";
        EXPECT_EQ(stored.SENT, taken);
        if (taken > 0) { // the progress keys follow the recipients sent
            EXPECT_EQ(file.ReadProgress(), (storage::ServiceProgress{4, taken, 0, 0}));
        }
        EXPECT_EQ(file.ReadCurrentJob(), (storage::CurrentJob{U("n/a"), U("n/a")}));
        const auto lines = ReadTextLines(log.LogPath(Clock::Now()));
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->filter(U("Send terminated by request...")).size(), shutdown ? 0 : 1);
    }

    RefusingSmtpServer server;
};

INSTANTIATE_TEST_SUITE_P(Backends, ChannelTest, kAllBackends, BackendName);

TEST_P(ChannelTest, TheMainProgramsCancelEndsTheMailing)
{
    StopAfter(2, false);
}

// The main program writes its cancel as soon as the service names the mailing, which may be before the
// run has even loaded the task: the mailing still ends for good, sent to nobody, and counts its
// recipients, so that its report reads "0/4" and not "No recipients".
TEST_P(ChannelTest, ACancelBeforeTheRecipientsAreCountedEndsTheMailingWithItsCount)
{
    StopAfter(0, false);
}

TEST_P(ChannelTest, TheMachineGoingDownLeavesTheMailingToBeResumed)
{
    StopAfter(2, true);

    // The next start takes the task up again and sends the rest, each member once.
    EXPECT_TRUE(Run());
    EXPECT_EQ(StoredTask().STATUS, static_cast<int>(TaskStatus::Finished));
    QStringList delivered = server.Delivered();
    delivered.sort();
    EXPECT_EQ(delivered, (QStringList{U("ann@example.org"), U("bob@example.org"), U("cy@example.org"),
                                      U("dee@example.org")}));
    EXPECT_TRUE(host.Logged(U("Sent: 2")));
}

TEST_P(MailingRunTest, TheSendingLimitPausesTheMailingWithoutAReport)
{
    RefusingSmtpServer server;
    AddMembers(connection(), {{U("ann@example.org")}, {U("bob@example.org")}, {U("cy@example.org")}});
    list.EXTSERVERMAXCON = 2;
    list.EXTSERVERPAUSE = 1;
    SendTo(server.port());

    EXPECT_TRUE(Run());
    TaskRow stored = StoredTask();
    EXPECT_EQ(stored.STATUS, static_cast<int>(TaskStatus::Paused));
    EXPECT_EQ(stored.SEND_DATE, kPickedUp.toSecsSinceEpoch() + 3660);
    EXPECT_EQ(stored.SENT, 2);
    EXPECT_TRUE(host.Logged(U("External SMTP restrictions reached...")));
    EXPECT_EQ(server.Delivered().size(), 2);

    RecordingHost later;
    EXPECT_TRUE(Run(later));
    stored = StoredTask();
    EXPECT_EQ(stored.STATUS, static_cast<int>(TaskStatus::Finished));
    EXPECT_EQ(stored.SENT, 3);
    EXPECT_EQ(server.Delivered().size(), 3);
}

TEST_P(MailingRunTest, ATaskThatCannotBeSentEndsOrWaitsAsItShould)
{
    AddMembers(connection(), {{U("ann@example.org")}});
    task.RECIPS = 4; // as an earlier run left it
    Store();
    const auto status = [&] { return StoredTask().STATUS; };

    // The service stops before the task is loaded: the task stays due, for the next start.
    RecordingHost stopping;
    stopping.stopWhen = [](int call) { return call == 1; };
    EXPECT_FALSE(Run(stopping));
    EXPECT_EQ(status(), static_cast<int>(TaskStatus::Waiting));

    // The database cannot be reached: the task stays due.
    Profile(LocalSettings())
        .Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"),
               db::EmbeddedConnectString(data.Path(QStringLiteral("gone.db"))));
    EXPECT_FALSE(Run());
    EXPECT_FALSE(host.LinesStartingWith(U("Error: Could not open database connection: ")).isEmpty());
    EXPECT_EQ(status(), static_cast<int>(TaskStatus::Waiting));
    Profile(LocalSettings())
        .Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), m_database.connectString);

    // The mailing's file is gone: the task ends, its counters as they were.
    QFile::rename(data.Path(QStringLiteral("send/%1.eml").arg(kTask)), data.Path(QStringLiteral("kept.eml")));
    EXPECT_FALSE(Run());
    EXPECT_EQ(status(), static_cast<int>(TaskStatus::Finished));
    EXPECT_EQ(StoredTask().RECIPS, 4);

    // Its list is gone: the task ends with the log line.
    QFile::rename(data.Path(QStringLiteral("kept.eml")), data.Path(QStringLiteral("send/%1.eml").arg(kTask)));
    connection().Execute(QStringLiteral("DELETE FROM \"TAVO9_LISTS\""));
    connection().Execute(QStringLiteral("UPDATE \"TAVO9_TASKS\" SET \"STATUS\" = 0"));
    RecordingHost orphan;
    EXPECT_FALSE(Run(orphan));
    EXPECT_TRUE(orphan.Logged(U("Error: List does not longer exist! (Job terminated)")));
    EXPECT_EQ(status(), static_cast<int>(TaskStatus::Finished));
}

// The job database breaking in the middle of a mailing ends the run, not the service: the task stays
// being sent, to be taken up again.
TEST_P(MailingRunTest, ADatabaseErrorEndsTheRunAndNeverTheService)
{
    RefusingSmtpServer server;
    AddMembers(connection(), {{U("ann@example.org")}, {U("bob@example.org")}, {U("cy@example.org")}});
    SendTo(server.port());
    host.stopWhen = [&](int) {
        if (server.Delivered().size() == 1) {
            const auto job = db::Connection::Open(
                db::EmbeddedConnectString(data.Path(QStringLiteral("send/%1.mdb").arg(kTask))));
            job->Execute(QStringLiteral("DROP TABLE IF EXISTS \"AJOB_%1\"").arg(kTask));
        }
        return false;
    };

    EXPECT_FALSE(Run());
    EXPECT_FALSE(host.LinesStartingWith(U("DB: ")).isEmpty()) << Dump(host.lines);
    EXPECT_EQ(StoredTask().STATUS, static_cast<int>(TaskStatus::Sending));
}

// Killed at random moments, the preparation included, and started again until the mailing has ended:
// every member gets it, and each kill repeats one message at most.
TEST_P(MailingRunTest, KilledAtAnyMomentAndStartedAgainEveryMemberGetsTheMailingOnceAKillAside)
{
    constexpr int kMembers = 1500;
    constexpr int kKills = 8;
    constexpr int kLatestKillMs = 400;
    constexpr int kKillsInCopy = 3;
    constexpr int kLatestCopyKillMicroseconds = 3000;
    std::vector<Member> rows;
    for (int i = 0; i < kMembers; ++i)
        rows.emplace_back(QStringLiteral("m%1@example.org").arg(i, 4, 10, QLatin1Char('0')));
    AddMembers(connection(), rows);
    const QString pickup = data.Path(QStringLiteral("pickup"));
    ASSERT_TRUE(QDir().mkpath(pickup));
    list.SMTPAUTH = static_cast<int>(storage::SmtpMode::PickupFolder);
    list.SMTPSERVER = pickup;
    Store();

    const QString jobFile = data.Path(QStringLiteral("send/%1.mdb").arg(kTask));
    // A job table, once there, holds the whole mailing. False when there is none yet.
    const auto jobTableIsWhole = [&] {
        if (!QFile::exists(jobFile))
            return false;
        const auto job = db::Connection::Open(db::EmbeddedConnectString(jobFile));
        if (!job->TableExists(QStringLiteral("AJOB_") + kTask))
            return false;
        EXPECT_EQ(
            db::ToNumber(job->QueryValue(QStringLiteral("SELECT COUNT(*) FROM \"AJOB_%1\"").arg(kTask))),
            kMembers);
        return true;
    };

    // How often a run has begun to copy the recipients, by the runner's log.
    const auto copiesBegun = [&] {
        const auto lines = ReadTextLines(data.Path(QStringLiteral("logs/runner.txt")));
        return lines ? static_cast<int>(lines->count(QStringLiteral("Copy recipients ..."))) : 0;
    };

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    int runs = 0, kills = 0, killsInPreparation = 0;
    while (StoredTask().STATUS != static_cast<int>(TaskStatus::Finished)) {
        ASSERT_LE(++runs, kKills + 2) << "the mailing does not end";
        const int copiesBefore = copiesBegun();
        const bool copyToCome = !jobTableIsWhole();
        QProcess runner;
        runner.setProcessChannelMode(QProcess::ForwardedChannels);
        runner.start(QStringLiteral(CALVETTA_MAILING_RUNNER), {LocalSettings(), data.Path(), kTask});
        ASSERT_TRUE(runner.waitForStarted());
        if (kills < kKillsInCopy && copyToCome) {
            // These kills come while the recipients are being copied, a moment after the copy began.
            while (copiesBegun() == copiesBefore && !runner.waitForFinished(0))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution(0, kLatestCopyKillMicroseconds)(random)));
            ::kill(static_cast<pid_t>(runner.processId()), SIGKILL);
        } else if (kills < kKills &&
                   !runner.waitForFinished(std::uniform_int_distribution(0, kLatestKillMs)(random))) {
            ::kill(static_cast<pid_t>(runner.processId()), SIGKILL);
        }
        ASSERT_TRUE(runner.waitForFinished(120'000));
        if (runner.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(runner.exitCode(), 0);
            continue;
        }
        ++kills;
        if (!jobTableIsWhole())
            ++killsInPreparation;
    }
    EXPECT_GE(killsInPreparation, 1);
    RecordProperty("killsInPreparation", killsInPreparation);

    std::map<QString, int> received;
    int files = 0;
    for (const QString& name : QDir(pickup).entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        const QByteArray receiver = ReadBytes(QDir(pickup).filePath(name)).split('\n').value(1).trimmed();
        ++received[QString::fromUtf8(receiver.mid(receiver.indexOf(' ') + 1))];
        ++files;
    }
    EXPECT_EQ(received.size(), std::size_t(kMembers));
    EXPECT_LE(files, kMembers + kills);
    for (const Member& member : rows)
        EXPECT_GE(received[member.address], 1) << member.address.toStdString();
    RecordProperty("kills", kills);
    RecordProperty("repeated", files - kMembers);
}

} // namespace
} // namespace calvetta::testing
