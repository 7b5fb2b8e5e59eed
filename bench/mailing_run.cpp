// The start of a large mailing: 1,000,000 members and a blacklist of 5,000 entries. The first message
// must leave within 10 s of the run's start and the run must stay under 50 MB of memory, through the
// preparation and the first thousand messages. The bench builds the database, then runs the mailing in a
// process of its own (itself, with --run), so that the memory measured is the run's alone. Shown as
// ratios of the limits, measured in one run.
#include "service/mailing/mailing_run.h"

#include "bench_support.h"
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "service/mailing/mailing_host.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/records.h"
#include "storage/recordsets.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace calvetta;
using bench::Clock;
using bench::SecondsSince;
using bench::Word;

constexpr int kMembers = 1'000'000;
constexpr int kBlacklistEntries = 5'000;
constexpr int kBlockedShare = 100; // one member in a hundred is blacklisted
constexpr int kMessages = 1'000;   // sent before the run is stopped
constexpr int kNewsletterLines = 300;
constexpr double kFirstMessageLimitSeconds = 10.0;
constexpr double kMemoryLimitMegabytes = 50.0;

const QString kTask = QStringLiteral("BE0C11");
const QString kMemberTable = QStringLiteral("TAVO_BENCH");

void BuildDataFolder(const QString& folder, const QString& localSettings)
{
    QDir(folder).mkpath(QStringLiteral("send"));
    QDir(folder).mkpath(QStringLiteral("pickup"));
    const QString databaseFile = QDir(folder).filePath(QStringLiteral("tavo.accdb"));
    const auto database = db::Connection::CreateEmbedded(databaseFile);
    storage::CreateFixedTables(*database);
    storage::Database::CreateTable(*database, kMemberTable);

    std::mt19937 random(1'000'000);
    QStringList entries;
    for (int i = 0; i < kBlacklistEntries; ++i)
        entries << Word(random, 6) + QLatin1Char('.') + Word(random, 5) + QStringLiteral(".example");
    {
        QFile blacklist(QDir(folder).filePath(QStringLiteral("blacklist9.txt")));
        blacklist.open(QIODevice::WriteOnly);
        blacklist.write(entries.join(QLatin1Char('\n')).toUtf8());
    }
    {
        db::Transaction transaction(*database, db::TransactionKind::Write);
        const QString insert =
            QStringLiteral("INSERT INTO \"%1\" (\"TAVO_EMAIL\", \"TAVO_STATUS\", \"TAVO_RCVD\", "
                           "\"TAVO_F0\", \"TAVO_F1\") VALUES (?, ?, 0, ?, ?)")
                .arg(kMemberTable);
        for (int i = 0; i < kMembers; ++i) {
            const QString domain = i % kBlockedShare == 0 ? entries[i / kBlockedShare % kBlacklistEntries]
                                                          : QStringLiteral("mail%1.example.org").arg(i % 97);
            const QString address = Word(random, 8) + QString::number(i) + QLatin1Char('@') + domain;
            database->Execute(insert, {address, i % 10 == 9 ? 1 : 0, Word(random, 6), Word(random, 7)});
        }
        transaction.Commit();
    }

    storage::ALISTDB lists(*database);
    lists.OpenTable();
    lists.AddNew();
    lists.LISTID = QStringLiteral("L1");
    lists.LISTNAME = QStringLiteral("Bench");
    lists.LISTEMAIL = QStringLiteral("bench@example.org");
    lists.DBTABLE = kMemberTable;
    lists.SMTPAUTH = static_cast<int>(storage::SmtpMode::PickupFolder);
    lists.SMTPSERVER = QDir(folder).filePath(QStringLiteral("pickup"));
    lists.EXTNUMOFIELDS = 2;
    lists.F1 = QStringLiteral("First");
    lists.F2 = QStringLiteral("City");
    lists.Update();

    storage::ATASKS tasks(*database);
    tasks.Open();
    tasks.AddNew();
    tasks.TASKID = kTask;
    tasks.LISTID = QStringLiteral("L1");
    tasks.USERID = QStringLiteral("0");
    tasks.SUBJECT = QStringLiteral("News for [First]");
    tasks.RECIPIENT = QStringLiteral("\"[First]\" <[EMAIL]>");
    tasks.Update();

    QByteArray body = "Dear [First] in [City],\r\n";
    for (int line = 0; line < kNewsletterLines; ++line)
        body += "Our autumn programme brings twelve concerts, three workshops and a jam.\r\n";
    QFile mailing(QDir(folder).filePath(QStringLiteral("send/%1.eml").arg(kTask)));
    mailing.open(QIODevice::WriteOnly);
    mailing.write("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                  body);

    Profile local(localSettings);
    local.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), folder);
    local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), db::EmbeddedConnectString(databaseFile));
}

// Notes when the first message has left and stops the run after the bench's share of messages.
class Watcher final : public service::MailingReporter, public service::StopSignal
{
public:
    explicit Watcher(Clock::time_point start) : m_start(start) {}

    void Log(const QString&) override {}
    void WriteLastError(const QString&) override {}
    void WriteCurrentJob(const QString&, const QString&) override {}
    void WriteGuiCommand(const QString&) override {}
    void WriteProgress(const service::MailingProgress& progress) override
    {
        if (firstMessageSeconds < 0)
            firstMessageSeconds = SecondsSince(m_start);
        processed = progress.processed;
        recipients = progress.recipients;
    }
    bool StopRequested() override { return processed >= kMessages; }
    bool MachineGoingDown() override { return false; }
    bool Cancelled() override { return false; }

    double firstMessageSeconds = -1;
    int processed = 0;
    int recipients = 0;

private:
    Clock::time_point m_start;
};

int RunMailing(const QString& localSettings, const QString& folder)
{
    const auto start = Clock::now();
    Watcher watcher(start);
    service::MailingRun run({localSettings, folder, watcher, watcher, {}});
    run.RunTask(kTask);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %d %d %ld\n", watcher.firstMessageSeconds, watcher.recipients, watcher.processed,
                usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--run"))
        return RunMailing(arguments[2], arguments[3]);

    QTemporaryDir folder;
    const QString localSettings = folder.filePath(QStringLiteral("local9.brenik"));
    const auto built = Clock::now();
    BuildDataFolder(folder.path(), localSettings);
    std::printf("built %d members and %d blacklist entries in %.1f s\n", kMembers, kBlacklistEntries,
                SecondsSince(built));

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), localSettings, folder.path()});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
        std::printf("FAILED: the mailing run did not end\n");
        return 1;
    }
    double firstMessageSeconds = 0;
    int recipients = 0, processed = 0;
    long peakKilobytes = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %d %d %ld", &firstMessageSeconds,
                    &recipients, &processed, &peakKilobytes) != 4 ||
        firstMessageSeconds < 0) {
        std::printf("FAILED: the mailing run sent nothing\n");
        return 1;
    }
    const double peakMegabytes = peakKilobytes / 1024.0;
    const int pickupFiles = static_cast<int>(QDir(folder.filePath(QStringLiteral("pickup")))
                                                 .entryList({QStringLiteral("*.eml")}, QDir::Files)
                                                 .size());
    std::printf("recipients after the blacklist and the removed members: %d; messages written: %d\n",
                recipients, pickupFiles);
    std::printf("first message after %.2f s: %.2f of the %.0f s allowed\n", firstMessageSeconds,
                firstMessageSeconds / kFirstMessageLimitSeconds, kFirstMessageLimitSeconds);
    std::printf("peak memory %.1f MB: %.2f of the %.0f MB allowed\n", peakMegabytes,
                peakMegabytes / kMemoryLimitMegabytes, kMemoryLimitMegabytes);
    const bool met = firstMessageSeconds <= kFirstMessageLimitSeconds &&
                     peakMegabytes <= kMemoryLimitMegabytes && pickupFiles >= kMessages;
    std::printf("%s\n", met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
