// The pass reads like the service log it writes: the database, the lists, the banner with the settings
// in force, then one block per list, then the member counts. A stop request ends it between the phases
// of a list, never inside one.
#include "service/mailbox/sync_pass.h"

#include "mail/compose/mail_session.h"
#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "service/mailbox/list_clients.h"
#include "service/mailbox/receive.h"
#include "service/mailbox/spooler.h"
#include "storage/list_chain.h"
#include "storage/program_settings.h"
#include "storage/stored_connect_string.h"

#include <QLocale>

namespace calvetta::service {
namespace {

constexpr int kSettingChars = 1024;
const QString kBannerRule = QString(79, QLatin1Char('/'));

struct Detector
{
    QString ReturnedMailSettings::*member;
    const char* text;
};

// The switches in the order the banner names them.
const Detector kDetectors[] = {
    {&ReturnedMailSettings::hardBounce, "[D]HARDBOUNCE "},
    {&ReturnedMailSettings::softBounce, "[D]SOFTBOUNCE "},
    {&ReturnedMailSettings::generalBounce, "[D]GENERALBOUNCE "},
    {&ReturnedMailSettings::mailBlock, "[D]MAILBLOCK "},
    {&ReturnedMailSettings::challenge, "[D]CHALLENGE "},
    {&ReturnedMailSettings::autoReply, "[R]AUTOREPLY "},
    {&ReturnedMailSettings::transient, "[R]TRANSIENT "},
    {&ReturnedMailSettings::filter, "[D]FILTER "},
};

std::unique_ptr<db::Connection> OpenDatabase(const PassEnvironment& environment)
{
    const QString link = storage::ReadDatabaseLink(environment.localSettingsPath, kSettingChars);
    try {
        return db::Connection::Open(link);
    } catch (const db::DatabaseError&) {
        // The connect string may hold a password, which no log shows.
        environment.reporter.Log(
            QStringLiteral("Error: Could not open database connection: %1").arg(db::MaskPassword(link)));
        return nullptr;
    }
}

void LogBanner(PassReporter& reporter)
{
    reporter.Log(kBannerRule);
    reporter.Log(QStringLiteral("Synchronize %1")
                     .arg(QLocale::c().toString(Clock::Now(), QStringLiteral("ddd, dd MMM yyyy HH:mm"))));
    reporter.Log(kBannerRule);
    reporter.Log(QStringLiteral(" "));
}

void LogSettings(const MailboxPass& pass)
{
    PassReporter& reporter = pass.reporter;
    reporter.Log(QStringLiteral("<Blacklist Entries: %1>").arg(pass.blacklist.entries().size()));
    if (pass.settings.maxMessages != 0)
        reporter.Log(
            QStringLiteral("<Max. Number of Messages (POP3/IMAP): %1>").arg(pass.settings.maxMessages));
    reporter.Log(pass.settings.archive == 1 ? QStringLiteral("<Archive Subscribe Message Source enabled>")
                                            : QStringLiteral("<Archive Subscribe Message Source disabled>"));

    const ReturnedMailSettings& returned = pass.settings.returned;
    if (!returned.DetectionOn()) {
        reporter.Log(QStringLiteral("<Returned Message Detection disabled>"));
        return;
    }
    QString switches;
    for (const Detector& detector : kDetectors)
        if (returned.*detector.member == QLatin1String("1"))
            switches += QLatin1String(detector.text);
    if (switches.isEmpty())
        switches = QStringLiteral("None(Disabled) ");
    reporter.Log(QStringLiteral("<Returned Message Detection: ") + switches +
                 QStringLiteral("for Incoming Messages>"));
    reporter.Log(returned.remove == QLatin1String("1")
                     ? QStringLiteral("<Returned Message Detection: Remove Members>")
                     : QStringLiteral("<Returned Message Detection: Update Member Status>"));
}

enum class ListOutcome
{
    Done,
    Stopped,
};

// One list: its session, its clients, its mailbox and spool files when it has any business, and its
// statistics of the day in every case.
ListOutcome SynchronizeList(MailboxPass& pass, ReturnedMailClassifier& classifier, storage::CListRecord& list)
{
    const MailingSettings& stamp = pass.settings.mailing;
    mail::CMailSession session;
    session.Init(&list, stamp.heloHostName, stamp.messageId, false);
    if (pass.settings.maxMessages != 0)
        session.SetMaxCount(pass.settings.maxMessages);

    ListWork work{pass, list, session, classifier, {}, {}, nullptr};
    LoadListClients(work);
    work.counters = {};
    if (list.main.active != 0 || !work.clients.empty()) {
        pass.reporter.WriteCurrentJob(list.main.name, QStringLiteral("Receiving Messages"));
        if (list.pop.imap)
            ReceiveMessagesImap(work);
        else
            ReceiveMessagesPop3(work);
        if (pass.stop.StopRequested())
            return ListOutcome::Stopped;
        pass.reporter.WriteCurrentJob(list.main.name, QStringLiteral("Sending Messages"));
        RunSpooler(work);
        if (pass.stop.StopRequested())
            return ListOutcome::Stopped;
    }
    ListStatistics(pass.database, [&pass](const QString& line) {
        pass.reporter.Log(line);
    }).SAR_MakeStats(&list, work.counters);
    return ListOutcome::Done;
}

} // namespace

bool Synchronize(const PassEnvironment& environment)
{
    PassReporter& reporter = environment.reporter;
    reporter.WriteLastError(QStringLiteral(" "));
    const auto database = OpenDatabase(environment);
    if (!database)
        return false;
    const QString sharedSettings = environment.dataFolder + QLatin1String(storage::kSharedSettingsFile);
    MailboxPass pass{environment.dataFolder,
                     MailboxSettings::Load(sharedSettings),
                     *database,
                     {},
                     reporter,
                     environment.stop,
                     environment.kept};

    storage::CListChain chain;
    chain.LoadAll(*database, environment.localSettingsPath, storage::ListLoadOptions::Service());
    if (environment.stop.StopRequested())
        return false;
    reporter.WriteLastError(QStringLiteral(" "));
    if (chain.empty())
        reporter.Log(QStringLiteral("No list found in: %1\n").arg(environment.dataFolder));
    LogBanner(reporter);
    pass.blacklist = storage::LoadBlacklist(environment.dataFolder);
    LogSettings(pass);

    for (storage::CListRecord& list : chain.records())
        if (SynchronizeList(pass, environment.classifier, list) == ListOutcome::Stopped)
            return false;

    reporter.WriteCurrentJob(QStringLiteral("n/a"), QStringLiteral("n/a"));
    reporter.Log(QString());
    if (environment.stop.StopRequested())
        reporter.Log(QStringLiteral("Synchronize terminated by request..."));
    ListStatistics(*database, [&reporter](const QString& line) {
        reporter.Log(line);
    }).SaveRecipientCounts(chain);
    return true;
}

} // namespace calvetta::service
