// Mailings sent by the service program itself, "tavosvc -console" with its input at an end, on each back end
// of the system's database: a due mailing reaches every member and the service runs on until a signal;
// SIGTERM in the middle leaves the mailing to the next start, which finishes it; the stop control and the
// main program's cancel end it for good. What the in-process runs cannot show is shown here: the signals
// reaching the worker through the console, the tick taking the mailing and writing the command file
// around it, and a new process resuming what the last one left.
#include "mailing/mailing_fixture.h"
#include "mailing/refusing_smtp_server.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "service/host/service_log.h"
#include "service_program.h"
#include "storage/recordsets.h"
#include "storage/scheduled_mailing.h"
#include "support/mail_servers.h"
#include "support/postgres_server.h"
#include "support/test_database.h"

#include <algorithm>
#include <map>

#include <QFile>

namespace calvetta::service {
namespace {

using storage::TaskStatus;
using testing::Member;
using testing::U;

const QString kSubject = QStringLiteral("Autumn at the club");

// Members m00 ... with first names and cities of their own.
std::vector<Member> Numbered(int count)
{
    std::vector<Member> members;
    for (int i = 0; i < count; ++i)
        members.emplace_back(QStringLiteral("m%1@example.org").arg(i, 2, 10, QLatin1Char('0')),
                             storage::MemberStatus::Active, QStringLiteral("First%1").arg(i),
                             QStringLiteral("City%1").arg(i));
    return members;
}

class ServiceMailingTest : public ServiceProgramTest, public ::testing::WithParamInterface<testing::Backend>
{
protected:
    void SetUp() override
    {
        ServiceProgramTest::SetUp();
        m_database = testing::MakeTestDatabase(GetParam());
        ASSERT_TRUE(storage::CreateFixedTables(connection()));
        ASSERT_TRUE(Profile(LocalSettings())
                        .Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), m_database.connectString));
    }

    db::Connection& connection() { return *m_database.connection; }

    // The list and its members, and a mailing to them that is due now, as the editor schedules it.
    void ScheduleMailingTo(quint16 port, const std::vector<Member>& members)
    {
        storage::ListRow list = testing::MemberListRow();
        list.SMTPPORT = port;
        list.SMTPTIMEOUT = kPatienceMs / 1000;
        testing::StoreList(connection(), list);
        testing::AddMembers(connection(), members);
        storage::TaskRow task = storage::NewMailingTask(list.LISTID, Clock::NowSeconds());
        task.SUBJECT = kSubject;
        task.RECIPIENT = QStringLiteral("\"[First]\" <[EMAIL]>");
        ASSERT_EQ(storage::ScheduleMailing(connection(), DataFolder(), task, testing::kMailing), QString());
        m_taskId = task.TASKID;
    }

    // The console service with its input at an end from the start, as under a starter that gives none.
    std::unique_ptr<QProcess> StartWithoutInput()
    {
        return Start({QStringLiteral("-console")}, QProcess::nullDevice());
    }

    storage::TaskRow StoredTask()
    {
        storage::ATASKS tasks(connection());
        tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), m_taskId);
        EXPECT_TRUE(tasks.Open());
        EXPECT_FALSE(tasks.IsEOF());
        return tasks;
    }

    bool WaitForStatus(TaskStatus status)
    {
        return WaitUntil([&] { return StoredTask().STATUS == static_cast<std::int32_t>(status); });
    }

    // The service's tick writes this after every mailing, whatever ended it.
    bool WaitForMailingEnded()
    {
        return WaitUntil([&] { return CommandFile().TakeGuiCommand() == storage::GuiCommand::MailingEnded; });
    }

    QStringList LogLines() const
    {
        return ReadTextLines(ServiceLog(DataFolder()).LogPath(Clock::Now())).value_or(QStringList());
    }

    // The service log holds the line, after the time that begins every line.
    bool Logged(const QString& text) const
    {
        return LoggedLine([&](const QString& line) { return line == text; });
    }
    bool LoggedLine(const std::function<bool(const QString& text)>& matches) const
    {
        const QStringList lines = LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.size() > kLogTimeChars && matches(line.mid(kLogTimeChars));
        });
    }
    static constexpr int kLogTimeChars = 9; // "HH:mm:ss "

    // True once the process has taken the signal from those pending for it: the service reads its stop
    // signals as they come, and asks the worker to stop at once.
    static bool SignalTaken(qint64 process, int signal)
    {
        return WaitUntil([&] {
            QFile status(QStringLiteral("/proc/%1/status").arg(process));
            if (!status.open(QIODevice::ReadOnly))
                return true;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("ShdPnd:"))
                    return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (signal - 1))) == 0;
            return true;
        });
    }

    // Ends a service that is to run on with the stop control, as its last act; what it said.
    Outcome StopService(QProcess& service)
    {
        ::kill(static_cast<pid_t>(service.processId()), SIGUSR1);
        const Outcome stopped = Finish(service);
        EXPECT_EQ(stopped.exitCode, 0);
        EXPECT_TRUE(stopped.output.endsWith(QStringLiteral("Application requested to shutdown.\n")))
            << stopped.output.toStdString();
        return stopped;
    }

    testing::TestDatabase m_database;
    QString m_taskId;
};

INSTANTIATE_TEST_SUITE_P(Backends, ServiceMailingTest, testing::kAllBackends, testing::BackendName);

// A mailing stopped in the middle, while the server holds its answer to one message. The stops themselves
// do not depend on the database, which the in-process runs try on each back end.
class ServiceStopTest : public ServiceMailingTest
{
protected:
    static constexpr int kMembers = 12;
    // The message whose answer the server holds while the test stops the mailing.
    static constexpr int kHeld = 4;

    void SetUp() override
    {
        ServiceMailingTest::SetUp();
        ScheduleMailingTo(server.port(), Numbered(kMembers));
    }

    // While the held message waits: the command file shows the mailing, three recipients in. The third
    // recipient's progress is written while the server takes the fourth message in, so it may reach the
    // file a moment after the server has the message.
    void ExpectMailingShownInTheMiddle()
    {
        const storage::ServiceProgress threeIn{kMembers, kHeld - 1, 0, 0};
        WaitUntil([&] { return CommandFile().ReadProgress() == threeIn; });
        const storage::CommandFile file = CommandFile();
        EXPECT_EQ(file.ReadServiceStatus(), storage::ServiceStatus::Sending(m_taskId));
        EXPECT_EQ(file.ReadSctStatus({}), storage::ServiceStatus::Sending(m_taskId));
        EXPECT_EQ(file.ReadCurrentJob(), (storage::CurrentJob{U("Jazz"), kSubject}));
        EXPECT_EQ(file.ReadProgress(), threeIn);
        EXPECT_EQ(StoredTask().STATUS, static_cast<std::int32_t>(TaskStatus::Sending));
    }

    // How many messages the server took for each recipient.
    std::map<QString, int> ReceivedCounts() const
    {
        std::map<QString, int> received;
        for (const QString& recipient : server.Delivered())
            ++received[recipient];
        return received;
    }

    testing::RefusingSmtpServer server;
    testing::HeldAnswer held{server, kHeld};
};

INSTANTIATE_TEST_SUITE_P(Embedded, ServiceStopTest, ::testing::Values(testing::Backend::Embedded),
                         testing::BackendName);

// The PostgreSQL server of the system's database taken away while the server holds its answer to one
// message, and brought back a while later.
class ServiceOutageTest : public ServiceStopTest
{
protected:
    using StopMode = testing::PostgresServer::StopMode;

    void TearDown() override
    {
        if (m_away)
            BringBack();
        ServiceStopTest::TearDown();
    }

    void TakeAway(StopMode mode)
    {
        testing::PostgresServer::Instance().Stop(mode);
        m_away = true;
    }

    void BringBack()
    {
        testing::PostgresServer::Instance().Restart();
        m_away = false;
        m_database.connection = m_database.Reconnect();
    }

    // The run ends by the error before the next recipient, the delivery in flight recorded; the due
    // checks meanwhile say that the database cannot be reached, and once it is back the next one resumes
    // the mailing, so that every member gets it once.
    void GoneAndBack(StopMode mode)
    {
        auto service = StartWithoutInput();
        ASSERT_TRUE(held.WaitUntilHeld());
        TakeAway(mode);
        held.Release();

        ASSERT_TRUE(WaitUntil([&] {
            return Logged(U("Send interrupted by a database error; the job is taken up again"));
        })) << testing::Dump(LogLines());
        ASSERT_TRUE(WaitUntil([&] {
            return LoggedLine([](const QString& text) {
                return text.startsWith(U("OPEN TASKS FAILED (DATABASE BUSY OR UNAVAILABLE): "));
            });
        })) << testing::Dump(LogLines());
        // The held message, and those of the two recipients whose values were read before the server went.
        EXPECT_LE(server.Delivered().size(), kHeld + 2);
        EXPECT_FALSE(LoggedLine([](const QString& text) {
            return text.startsWith(U("Error: Cannot get data for: "));
        })) << testing::Dump(LogLines());

        BringBack();
        ASSERT_TRUE(WaitForStatus(TaskStatus::Finished)) << testing::Dump(LogLines());
        StopService(*service);

        std::map<QString, int> received = ReceivedCounts();
        for (const Member& member : Numbered(kMembers))
            EXPECT_EQ(received[member.address], 1) << member.address.toStdString();
        const storage::TaskRow task = StoredTask();
        EXPECT_EQ(task.RECIPS, kMembers);
        EXPECT_EQ(task.SENT, kMembers);
        EXPECT_EQ(task.ERRORS, 0);
    }

    bool m_away = false;
};

INSTANTIATE_TEST_SUITE_P(Postgres, ServiceOutageTest, ::testing::Values(testing::Backend::Postgres),
                         testing::BackendName);

TEST_P(ServiceOutageTest, AServerStoppedFastInTheMiddleOfAMailingLosesNoMemberAndSendsNoneTwice)
{
    GoneAndBack(StopMode::Fast);
}

TEST_P(ServiceOutageTest, AServerThatCrashesInTheMiddleOfAMailingLosesNoMemberAndSendsNoneTwice)
{
    GoneAndBack(StopMode::Immediate);
}

TEST_P(ServiceMailingTest, ADueMailingReachesEveryMemberAndTheServiceRunsOnUntilASignal)
{
    testing::SmtpSink sink;
    ScheduleMailingTo(sink.port(),
                      {{U("ann@example.org"), storage::MemberStatus::Active, U("Ann"), U("Paris")},
                       {U("bob@example.org"), storage::MemberStatus::Removed, U("Bob"), U("Rome")},
                       {U("cy@example.org"), storage::MemberStatus::Active, U("Cy"), U("Oslo")}});
    auto service = StartWithoutInput();

    ASSERT_TRUE(WaitForStatus(TaskStatus::Finished));
    ASSERT_TRUE(WaitForMailingEnded());

    std::map<QString, QByteArray> received;
    for (const testing::SinkMessage& message : sink.ParsedMessages()) {
        ASSERT_EQ(message.recipients.size(), 1);
        EXPECT_TRUE(received.emplace(message.recipients.front(), message.message).second);
    }
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[U("ann@example.org")].contains("Hello Ann in Paris!"));
    EXPECT_TRUE(received[U("cy@example.org")].contains("To: \"Cy\" <cy@example.org>"));
    EXPECT_TRUE(received[U("cy@example.org")].contains("Hello Cy in Oslo!"));

    const storage::TaskRow task = StoredTask();
    EXPECT_EQ(task.RECIPS, 2);
    EXPECT_EQ(task.SENT, 2);
    EXPECT_EQ(task.ERRORS, 0);
    EXPECT_GE(task.END_DATE, task.START_DATE);
    EXPECT_EQ(testing::Received(connection(), U("ann@example.org")), 1);
    EXPECT_EQ(testing::Received(connection(), U("bob@example.org")), 0);
    EXPECT_TRUE(Logged(U("Total:2 Sent:2 Errors:0"))) << testing::Dump(LogLines());

    // Back to idle: the tick has put the status and the progress back and the job to "n/a".
    const storage::CommandFile file = CommandFile();
    EXPECT_EQ(file.ReadServiceStatus(), storage::ServiceStatus::Idle);
    EXPECT_EQ(file.ReadSctStatus({}), storage::ServiceStatus::Idle);
    EXPECT_EQ(file.ReadProgress(), storage::ServiceProgress{});
    EXPECT_EQ(file.ReadCurrentJob(), (storage::CurrentJob{U("n/a"), U("n/a")}));

    // Its input ended before the mailing began, and the service still ticks: it answers the main program.
    EXPECT_EQ(service->state(), QProcess::Running);
    ASSERT_TRUE(CommandFile().WriteServiceCommand(storage::ServiceCommand::Synchronize));
    EXPECT_TRUE(WaitUntil([&] { return CommandFile().TakeGuiCommand() == storage::GuiCommand::RefreshAll; }));
    const QString console = StopService(*service).output;
    EXPECT_EQ(console.count(QStringLiteral("Press 'x' (lower case) to close application\n")), 1)
        << console.toStdString();
}

TEST_P(ServiceStopTest, SigtermInTheMiddleLeavesTheMailingToTheNextStartWhichFinishesIt)
{
    auto service = StartWithoutInput();

    ASSERT_TRUE(held.WaitUntilHeld());
    ExpectMailingShownInTheMiddle();
    ::kill(static_cast<pid_t>(service->processId()), SIGTERM);
    ASSERT_TRUE(SignalTaken(service->processId(), SIGTERM));
    held.Release();

    const Outcome ended = Finish(*service);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_TRUE(ended.output.endsWith(QStringLiteral("Application requested to shutdown.\n")));
    EXPECT_EQ(StoredTask().STATUS, static_cast<std::int32_t>(TaskStatus::Sending));
    const qsizetype sentBefore = server.Delivered().size();
    EXPECT_GE(sentBefore, kHeld);     // the recipient being sent is finished,
    EXPECT_LE(sentBefore, kHeld + 1); // and at most the next one begun before the stop came
    EXPECT_TRUE(Logged(U("Send interrupted by shutdown; the job resumes at the next start...")));
    EXPECT_FALSE(Logged(U("Send terminated by request...")));

    // The next start takes the mailing up where it stopped and sends the rest.
    auto restarted = StartWithoutInput();
    ASSERT_TRUE(WaitForStatus(TaskStatus::Finished));
    StopService(*restarted);

    std::map<QString, int> received = ReceivedCounts();
    for (const Member& member : Numbered(kMembers))
        EXPECT_GE(received[member.address], 1) << member.address.toStdString();
    EXPECT_LE(server.Delivered().size(), kMembers + 1);
    EXPECT_TRUE(Logged(QStringLiteral("Sent: %1").arg(sentBefore))) << testing::Dump(LogLines());
    EXPECT_EQ(StoredTask().SENT, kMembers);
}

TEST_P(ServiceStopTest, TheStopControlInTheMiddleEndsTheMailingForGoodAndTheService)
{
    auto service = StartWithoutInput();

    ASSERT_TRUE(held.WaitUntilHeld());
    ExpectMailingShownInTheMiddle();
    EXPECT_EQ(Run({QStringLiteral("-stop")}).exitCode, 0);
    ASSERT_TRUE(SignalTaken(service->processId(), SIGUSR1));
    held.Release();

    const Outcome ended = Finish(*service);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_TRUE(ended.output.endsWith(QStringLiteral("Application requested to shutdown.\n")));
    EXPECT_EQ(Control().RunningProcess(), std::nullopt);
    const storage::TaskRow task = StoredTask();
    EXPECT_EQ(task.STATUS, static_cast<std::int32_t>(TaskStatus::Finished));
    EXPECT_EQ(task.RECIPS, kMembers);
    EXPECT_GE(server.Delivered().size(), kHeld);
    EXPECT_LE(server.Delivered().size(), kHeld + 1);
    EXPECT_EQ(task.SENT, server.Delivered().size());
    EXPECT_TRUE(Logged(U("Send terminated by request..."))) << testing::Dump(LogLines());
    EXPECT_EQ(CommandFile().ReadServiceStatus(), storage::ServiceStatus::Idle);
}

TEST_P(ServiceStopTest, ACancelInTheCommandFileEndsTheMailingAndTheServiceGoesOn)
{
    auto service = StartWithoutInput();

    ASSERT_TRUE(held.WaitUntilHeld());
    ExpectMailingShownInTheMiddle();
    ASSERT_TRUE(CommandFile().WriteServiceCommand(storage::ServiceCommand::Cancel(m_taskId)));
    held.Release();

    ASSERT_TRUE(WaitForMailingEnded());
    const storage::TaskRow task = StoredTask();
    EXPECT_EQ(task.STATUS, static_cast<std::int32_t>(TaskStatus::Finished));
    // The cancel is taken at the stop check before the next recipient.
    EXPECT_EQ(server.Delivered().size(), kHeld);
    EXPECT_EQ(task.SENT, kHeld);
    EXPECT_TRUE(Logged(U("Send terminated by request..."))) << testing::Dump(LogLines());
    EXPECT_EQ(CommandFile().ReadServiceStatus(), storage::ServiceStatus::Idle);
    EXPECT_EQ(CommandFile().ReadProgress(), storage::ServiceProgress{});
    EXPECT_EQ(Control().RunningProcess(), service->processId());
    StopService(*service);
}

} // namespace
} // namespace calvetta::service
