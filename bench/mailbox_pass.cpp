// A synchronisation pass over a mailbox of 1,000 mixed messages, as a busy list's mailbox holds them after
// a mailing: form subscriptions, confirmations, remove requests, returned mail and ordinary mail, every
// response sent to a local smtp-sink. The mailbox lies on a local Dovecot, once over POP3 and once over
// IMAP. Printed: the time of each pass and the messages it handled per second, measured in one run.
#include "bench_support.h"
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "service/host/service_log.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/examiner_classifier.h"
#include "service/mailbox/mailbox_fixture.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/sync_pass.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "support/temp_folder.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace calvetta;
using bench::Clock;
using bench::SecondsSince;

constexpr int kMessages = 1'000;
const QString kMembers = QStringLiteral("TAVO_B1"); // the list's, by DovecotListRow

QString Address(const char* kind, int i)
{
    return QStringLiteral("%1%2@example.org").arg(QLatin1String(kind)).arg(i);
}

// Silent host: the logs are written to the data folder as the service writes them.
class BenchReporter final : public service::PassReporter, public service::StopSignal
{
public:
    explicit BenchReporter(const QString& data) : m_log(data) {}
    void Log(const QString& text) override { m_log.Log(text); }
    void WriteLastError(const QString&) override {}
    void WriteCurrentJob(const QString&, const QString&) override {}
    void SyncLog(const QString& listId, const QString& action, const QString& address,
                 const QString& detail) override
    {
        m_log.SyncLog(listId, action, address, detail);
    }
    bool StopRequested() override { return false; }
    bool MachineGoingDown() override { return false; }
    bool Cancelled() override { return false; }

private:
    service::ServiceLog m_log;
};

// Fills the mailbox and the member table, runs one pass and prints its figures.
void RunPass(bool imap, calvetta::testing::DovecotServer& dovecot, calvetta::testing::SmtpSink& sink)
{
    calvetta::testing::TempFolder folder;
    const QString data = folder.Path(QStringLiteral("data/"));
    for (const char* name : {"logs", "sync", "spool", "send", "temp", "default"})
        QDir(data).mkpath(QLatin1String(name));
    const QString defaults = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/default");
    for (const QString& name : QDir(defaults).entryList(QDir::Files))
        QFile::copy(defaults + QLatin1Char('/') + name, data + QStringLiteral("default/") + name);
    const QString databaseFile = data + QStringLiteral("tavo.accdb");
    const auto database = db::Connection::CreateEmbedded(databaseFile);
    storage::CreateFixedTables(*database);
    storage::Database::CreateTable(*database, kMembers);
    const QString local = folder.Path(QStringLiteral("local9.brenik"));
    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), data);
    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"),
                         db::EmbeddedConnectString(databaseFile));
    Profile(data + QStringLiteral("config9.brenik"))
        .Write(QStringLiteral("RETURNED"), QStringLiteral("HARDBOUNCE"), QStringLiteral("1"));

    const calvetta::testing::TestAccount account = dovecot.NewAccount();
    storage::ALISTDB lists(*database);
    lists.OpenTable();
    lists.AddNew();
    static_cast<storage::ListRow&>(lists) = calvetta::testing::DovecotListRow(
        QStringLiteral("B1"), QStringLiteral("Bench"), account, imap, sink.port());
    lists.Update();
    storage::CListRecord list;
    list.main.identifier = QStringLiteral("B1");

    // Of each ten messages: four form subscriptions, two confirmations, two removes, one bounce, one
    // ordinary mail.
    storage::Database members(*database);
    for (int i = 0; i < kMessages; ++i) {
        QByteArray message;
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            message = calvetta::testing::SimpleMessage(
                QStringLiteral("www-data@web.example"), QStringLiteral("Subscribe"),
                QStringLiteral("EMAIL: %1\r\n").arg(Address("new", i)), account.address);
            break;
        case 4:
        case 5: {
            const QString address = Address("pending", i);
            members.SetMemberStatus(kMembers, address, storage::MemberStatus::AwaitingConfirmation, 0);
            message =
                calvetta::testing::SimpleMessage(address,
                                                 QStringLiteral("Re: Please confirm [%1]")
                                                     .arg(service::MakeAddressTags(list, address).confirm),
                                                 QStringLiteral("> quoted"), account.address);
            break;
        }
        case 6:
        case 7: {
            const QString address = Address("leaving", i);
            members.SetMemberStatus(kMembers, address, storage::MemberStatus::Active, 0);
            message =
                calvetta::testing::SimpleMessage(address, QStringLiteral("unsubscribe"), {}, account.address);
            break;
        }
        case 8: {
            const QString address = Address("gone", i);
            members.SetMemberStatus(kMembers, address, storage::MemberStatus::Active, 0);
            message = calvetta::testing::ShortBounce(account.address, address);
            break;
        }
        default:
            message = calvetta::testing::SimpleMessage(
                Address("reader", i), QStringLiteral("Thanks for the news"),
                QStringLiteral("Lovely issue, thank you.\r\n").repeated(20), account.address);
            break;
        }
        dovecot.Deliver(account, message);
    }

    BenchReporter reporter(data);
    service::KeptRequests kept;
    service::ExaminerClassifier classifier;
    const auto started = Clock::now();
    const bool done = service::Synchronize({local, data, reporter, reporter, classifier, kept});
    const double seconds = SecondsSince(started);
    const int left = static_cast<int>(dovecot.Messages(account).size());
    std::printf("%s: pass over %d messages in %.2f s, %.0f messages/s (%s; %d left in the inbox)\n",
                imap ? "IMAP" : "POP3", kMessages, seconds, kMessages / seconds,
                done ? "complete" : "cut short", left);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    calvetta::testing::DovecotServer& dovecot = calvetta::testing::DovecotServer::Shared().Trusted();
    calvetta::testing::SmtpSink sink;
    RunPass(false, dovecot, sink);
    RunPass(true, dovecot, sink);
    std::printf("responses sent: %zu\n", sink.Messages().size());
    return 0;
}
