// How fast the service sends a mailing, against Postfix's smtp-source as the yardstick. The real tavosvc
// runs in its console on an installation made here, with default settings, and sends a personalised
// mailing of 20 KB into one smtp-sink; then `smtp-source -d -s 1 -l 20480 -m N` sends as many messages
// of that size into the same sink. Once straight over loopback, once through a delay line with a round
// trip of 20 ms. The service must reach 0.7 of smtp-source's rate on loopback and 1.7 of it through the
// line.
//
// Both rates are timed alike, by the sink itself: from the first message of a run to its last, N - 1
// messages apart. So the service's start, its wait for the next due check and its preparation of the
// job count for nothing, and neither does the connection that either client opens before its first
// message. On loopback a run takes about a second, so other work on the machine shows: there the bench
// takes five rounds of a mailing and an smtp-source run each, and the median of their ratios counts.
#include "bench_support.h"
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "throughput/counting_sink.h"
#include "throughput/delay_line.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

using namespace calvetta;
using bench::Clock;
using bench::CountingSink;
using bench::DelayLine;
using bench::Word;

constexpr auto kOneWay = std::chrono::milliseconds(10);
constexpr qsizetype kMessageBytes = 20'480;
constexpr auto kRunLimit = std::chrono::seconds(600);
constexpr auto kPoll = std::chrono::milliseconds(20);

const QString kProgram = QStringLiteral(CALVETTA_SERVICE_PROGRAM);
const QString kPostfixRoot = QStringLiteral(CALVETTA_POSTFIX_ROOT);

// One way to the sink, with the list whose mailings take it.
struct Route
{
    const char* name;
    int messages;
    // Rounds of one mailing and one smtp-source run each. The ratio of each round compares two runs
    // close in time; their median shrugs off a round that other work on the machine slowed down.
    int rounds;
    double goal; // the least median ratio of the service's rate to smtp-source's
    QString listId, memberTable;
    quint16 port = 0;
};

struct Round
{
    double serviceRate = 0, sourceRate = 0;
    double Ratio() const { return serviceRate / sourceRate; }
};

// Messages a second from the first arrival after `before` to the last of `count`.
double Rate(const CountingSink& sink, int before, int count)
{
    const double seconds =
        std::chrono::duration<double>(sink.Arrival(before + count) - sink.Arrival(before + 1)).count();
    return (count - 1) / seconds;
}

// A newsletter of about kMessageBytes, with the member's values in its greeting, its text and its end.
QByteArray Mailing()
{
    QByteArray body = "Dear [First] [Last],\r\n\r\n";
    const QByteArray footer = "\r\nThis letter went to [EMAIL], a member of ##LISTNAME## in [City].\r\n";
    for (int line = 1; body.size() + footer.size() < kMessageBytes; ++line)
        body += line % 40 == 0
                    ? "and [First], the club in [City] keeps a seat for you at every concert.\r\n"
                    : "Our autumn programme brings twelve concerts, three workshops and a jam.\r\n";
    return "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           body + footer;
}

// An installation as the setup leaves it: the database in the data folder, the local settings that
// point the service at both, and no shared settings, so every service setting has its default.
class Installation
{
public:
    explicit Installation(const QString& root)
        : m_documents(root + QStringLiteral("documents")), m_data(root + QStringLiteral("data/")),
          m_databaseFile(m_data + QStringLiteral("tavo.accdb"))
    {
        for (const char* folder : {"send", "logs", "temp"})
            QDir(m_data).mkpath(QLatin1String(folder));
        m_database = db::Connection::CreateEmbedded(m_databaseFile);
        storage::CreateFixedTables(*m_database);
        const QString settingsFolder = m_documents + QStringLiteral("/Brenik Calvetta");
        QDir().mkpath(settingsFolder);
        Profile local(settingsFolder + QStringLiteral("/local9.brenik"));
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), m_data);
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"),
                    db::EmbeddedConnectString(m_databaseFile));
    }

    const QString& documents() const { return m_documents; }

    // The route's list, sending to 127.0.0.1 on its port, with as many active members as it has messages.
    void AddList(const Route& route, std::mt19937& random)
    {
        storage::Database::CreateTable(*m_database, route.memberTable);
        db::Transaction transaction(*m_database, db::TransactionKind::Write);
        const QString insert =
            QStringLiteral("INSERT INTO %1 (\"TAVO_EMAIL\", \"TAVO_STATUS\", \"TAVO_RCVD\", "
                           "\"TAVO_F0\", \"TAVO_F1\", \"TAVO_F2\") VALUES (?, 0, 0, ?, ?, ?)")
                .arg(m_database->Quote(route.memberTable));
        for (int i = 0; i < route.messages; ++i)
            m_database->Execute(insert,
                                {Word(random, 7) + QString::number(i) + QStringLiteral("@example.org"),
                                 Word(random, 5), Word(random, 8), Word(random, 6)});
        transaction.Commit();

        storage::ALISTDB lists(*m_database);
        lists.OpenTable();
        lists.AddNew();
        lists.LISTID = route.listId;
        lists.LISTNAME = QStringLiteral("Jazz News");
        lists.LISTEMAIL = QStringLiteral("jazz@example.org");
        lists.LISTFNAME = QStringLiteral("Jazz Club");
        lists.DBTABLE = route.memberTable;
        lists.SMTPSERVER = QStringLiteral("127.0.0.1");
        lists.SMTPPORT = route.port;
        lists.SMTPTIMEOUT = 30;
        lists.EXTNUMOFIELDS = 3;
        lists.F1 = QStringLiteral("First");
        lists.F2 = QStringLiteral("Last");
        lists.F3 = QStringLiteral("City");
        lists.Update();
    }

    // The editor's mailing to the route's list, due at once.
    void Schedule(const Route& route, const QString& taskId)
    {
        testing::WriteBytes(m_data + QStringLiteral("send/%1.eml").arg(taskId), Mailing());
        storage::ATASKS tasks(*m_database);
        tasks.Open();
        tasks.AddNew();
        tasks.TASKID = taskId;
        tasks.LISTID = route.listId;
        tasks.USERID = QStringLiteral("0");
        tasks.SUBJECT = QStringLiteral("Autumn news for [First]");
        tasks.RECIPIENT = QStringLiteral("\"[First] [Last]\" <[EMAIL]>");
        tasks.Update();
    }

    // The task row once the service has finished it; nullopt when it did not within the limit.
    std::optional<storage::TaskRow> WaitUntilFinished(const QString& taskId)
    {
        const auto deadline = Clock::now() + kRunLimit;
        while (Clock::now() < deadline) {
            storage::ATASKS tasks(*m_database);
            tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), taskId);
            if (tasks.Open() && !tasks.IsEOF() &&
                tasks.STATUS == static_cast<int>(storage::TaskStatus::Finished))
                return static_cast<storage::TaskRow>(tasks);
            tasks.Close();
            std::this_thread::sleep_for(kPoll);
        }
        return std::nullopt;
    }

private:
    QString m_documents, m_data, m_databaseFile;
    std::unique_ptr<db::Connection> m_database;
};

bool RunSmtpSource(const QString& folder, const Route& route)
{
    const QString postfix = kPostfixRoot + QStringLiteral("/usr");
    testing::ChildProcess source(
        {postfix + QStringLiteral("/sbin/smtp-source"), QStringLiteral("-d"), QStringLiteral("-s"),
         QStringLiteral("1"), QStringLiteral("-l"), QString::number(kMessageBytes), QStringLiteral("-m"),
         QString::number(route.messages), QStringLiteral("127.0.0.1:%1").arg(route.port)},
        folder + QStringLiteral("smtp-source.out"),
        {QStringLiteral("LD_LIBRARY_PATH=") + postfix + QStringLiteral("/lib/postfix")});
    const auto deadline = Clock::now() + kRunLimit;
    while (source.IsRunning() && Clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    return !source.IsRunning();
}

// Waits for the sink to count `count` messages while the service runs.
bool WaitForMessages(const CountingSink& sink, int count, testing::ChildProcess& service)
{
    const auto deadline = Clock::now() + kRunLimit;
    while (!sink.WaitFor(count, std::chrono::seconds(1)))
        if (!service.IsRunning() || Clock::now() > deadline)
            return false;
    return true;
}

// The service's mailing over the route, then smtp-source's messages over it; nullopt when either failed.
std::optional<Round> Measure(Installation& installation, const CountingSink& sink,
                             testing::ChildProcess& service, const QString& folder, const Route& route,
                             const QString& taskId)
{
    Round round;
    const int before = sink.Count();
    installation.Schedule(route, taskId);
    if (!WaitForMessages(sink, before + route.messages, service)) {
        std::printf("FAILED: the service sent %d of %d messages %s\n", sink.Count() - before, route.messages,
                    route.name);
        return std::nullopt;
    }
    const std::optional<storage::TaskRow> task = installation.WaitUntilFinished(taskId);
    if (!task || task->SENT != route.messages || task->ERRORS != 0 ||
        sink.Count() != before + route.messages) {
        std::printf("FAILED: the mailing %s did not end with every message sent once\n", route.name);
        return std::nullopt;
    }
    round.serviceRate = Rate(sink, before, route.messages);

    const int sourceBefore = sink.Count();
    if (!RunSmtpSource(folder, route) || !sink.WaitFor(sourceBefore + route.messages, kRunLimit)) {
        std::printf("FAILED: smtp-source did not send its messages %s\n", route.name);
        return std::nullopt;
    }
    round.sourceRate = Rate(sink, sourceBefore, route.messages);
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!QFileInfo(kProgram).isExecutable() ||
        !QFileInfo(kPostfixRoot + QStringLiteral("/usr/sbin/smtp-source")).isExecutable()) {
        std::printf("FAILED: build tavosvc and run scripts/unpack-postfix first\n");
        return 1;
    }
    testing::TempFolder folder;
    CountingSink sink(kPostfixRoot);
    DelayLine line(sink.port(), kOneWay);
    const Route routes[] = {
        {"on loopback", 2'000, 5, 0.7, QStringLiteral("L1"), QStringLiteral("TAVO_NEAR"), sink.port()},
        {"through the delay line", 400, 1, 1.7, QStringLiteral("L2"), QStringLiteral("TAVO_FAR"),
         line.port()},
    };

    Installation installation(folder.Path());
    std::mt19937 random(20'480);
    for (const Route& route : routes)
        installation.AddList(route, random);
    testing::ChildProcess service({kProgram, QStringLiteral("-console")},
                                  folder.Path(QStringLiteral("service.out")),
                                  {QStringLiteral("CALVETTA_DOCUMENTS=") + installation.documents()});

    bool met = true;
    int tasks = 0;
    for (const Route& route : routes) {
        std::printf("%s, %d messages of %lld bytes a run:\n", route.name, route.messages,
                    static_cast<long long>(kMessageBytes));
        std::vector<Round> rounds;
        for (int i = 0; i < route.rounds; ++i) {
            const auto round = Measure(installation, sink, service, folder.Path(), route,
                                       QStringLiteral("B1A%1").arg(++tasks, 3, 10, QLatin1Char('0')));
            if (!round)
                return 1;
            std::printf("  the service %.1f/s, smtp-source %.1f/s, ratio %.2f\n", round->serviceRate,
                        round->sourceRate, round->Ratio());
            rounds.push_back(*round);
        }
        std::sort(rounds.begin(), rounds.end(),
                  [](const Round& a, const Round& b) { return a.Ratio() < b.Ratio(); });
        const Round& median = rounds[rounds.size() / 2];
        std::printf("  %s: ratio %.2f (at least %.1f)\n", rounds.size() > 1 ? "median" : "measured",
                    median.Ratio(), route.goal);
        met = met && median.Ratio() >= route.goal;
    }
    std::printf("%s\n", met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
