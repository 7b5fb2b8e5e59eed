// One list's mailbox over IMAP. Nothing is deleted outright: what a rule finished is copied into
// "Inbox.Calvetta" and flagged "Deleted" as it is finished, and the inbox is expunged at the end, but only
// when the session saw every message it fetched and no flag that someone else had set.
#include "mail/compose/mail_error_text.h"
#include "mail/kit/kit_imap.h"
#include "service/mailbox/dispatcher.h"
#include "service/mailbox/kit_mailboxes.h"
#include "service/mailbox/log_text.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/receive.h"
#include "service/mailbox/submission_notes.h"

namespace calvetta::service {
namespace {

// This provider's IMAP servers answer nothing useful until the client has said who it is.
const QString kIdProviderWord = QStringLiteral("163.com");
const QString kInbox = QStringLiteral("Inbox");

QString ErrorText(const mail::KitImap& imap)
{
    return mail::ImapErrorText(imap.LastErrorText());
}

void LogSettings(ListWork& work)
{
    const storage::CListRecord& list = work.list;
    LogSessionStart(work);
    QString connecting = QStringLiteral("<Connecting to IMAP Mailserver %1 on Port %2>");
    if (list.pop.ssl)
        connecting = QStringLiteral("<Connecting to IMAP Mailserver %1 on Port %2 (SSL)>");
    else if (list.pop.startTls)
        connecting = QStringLiteral("<Connecting to IMAP Mailserver %1 on Port %2 (StartTLS)>");
    work.Log(connecting.arg(list.pop.server, Number(list.pop.port)));
    work.Log(QStringLiteral("<Processed Messages will be moved to the Folder \"%1\">").arg(kProcessedFolder));
    work.Log(QStringLiteral("<List-Email: %1>").arg(list.main.address));
    work.Log(QStringLiteral("<IMAP-User: %1>").arg(list.pop.user));
}

void SetUp(mail::KitImap& imap, const storage::CListRecord& list)
{
    imap.SetPort(list.pop.port);
    if (list.pop.ssl)
        imap.SetSsl(true);
    if (list.pop.startTls)
        imap.SetStartTls(true);
    imap.SetConnectTimeout(std::chrono::seconds(list.pop.timeout));
    imap.SetReadTimeout(std::chrono::seconds(list.pop.timeout));
}

// The failure line names the transport the way the settings chose it; StartTLS wins the text when both
// flags are set, though the connection line says SSL.
QString ConnectionFailure(const storage::CListRecord& list, const QString& reason)
{
    QString text = QStringLiteral("%1 Connection to %2 on Port %3 failed. Error: %4");
    if (list.pop.ssl)
        text = QStringLiteral("%1 Connection to %2 (SSL) on Port %3 failed. Error: %4");
    if (list.pop.startTls)
        text = QStringLiteral("%1 Connection to %2 (StartTLS) on Port %3 failed. Error: %4");
    return text.arg(QuotedName(list), list.pop.server, Number(list.pop.port), reason);
}

// Connects, logs in, makes sure of the processing folder and selects the inbox. False, with the line
// logged and reported, when the session cannot go on.
bool OpenInbox(ListWork& work, mail::KitImap& imap)
{
    const storage::CListRecord& list = work.list;
    const QString name = QuotedName(list);
    if (!imap.Connect(list.pop.server)) {
        work.LogAndReport(ConnectionFailure(list, ErrorText(imap)));
        return false;
    }
    if (list.pop.server.contains(kIdProviderWord))
        imap.SendRawCommand(QStringLiteral("ID (\"GUID\" \"1\")"));
    if (!imap.Login(list.pop.user, list.pop.password)) {
        work.LogAndReport(QStringLiteral("%1 IMAP Login failed! Error: %2").arg(name, ErrorText(imap)));
        imap.Disconnect();
        return false;
    }
    if (imap.CreateMailbox(kProcessedFolder))
        work.Log(QStringLiteral("%1 Created IMAP Folder \"%2\"").arg(name, kProcessedFolder));
    if (!imap.SelectMailbox(kInbox)) {
        work.LogAndReport(
            QStringLiteral("%1 Cannot select Mailbox INBOX. Error: %2").arg(name, ErrorText(imap)));
        imap.Disconnect();
        return false;
    }
    return true;
}

// Hands every fetched message that is meant for the list to the rules. False when the inbox must not be
// expunged: a message could not be taken, or carried a "Deleted" flag that this session did not set.
// `allTaken` is false when a message could not be taken.
bool DispatchAll(ListWork& work, mail::KitImap& imap, const mail::KitEmailBundle& bundle, int count,
                 bool& allTaken)
{
    const QString name = QuotedName(work.list);
    ImapMailbox mailbox(imap, bundle);
    work.mailbox = &mailbox;
    bool expunge = true;
    for (int j = 0; j < bundle.MessageCount(); ++j) {
        const auto email = bundle.GetEmail(j);
        if (!email) {
            expunge = false;
            allTaken = false;
            work.LogAndReport(
                QStringLiteral("%1 Failed to get Email %2. Error: %3").arg(name, Number(j), ErrorText(imap)));
            continue;
        }
        const QString subject = email->Subject();
        const QString from = email->From();
        const QString to = email->GetTo(0);
        if (imap.GetMailFlag(*email, QStringLiteral("Deleted"))) {
            expunge = false;
            work.Log(QStringLiteral("%1 Message %2/%3 ignored. Message has flag \"Deleted\".")
                         .arg(name, Number(j + 1), Number(count)));
            continue;
        }
        if (work.list.pop.alias && !to.toLower().contains(work.list.main.address)) {
            work.Log(QStringLiteral("%1 Message %2/%3 not for this List (To: %4)")
                         .arg(name, Number(j + 1), Number(count), to.toLower()));
            continue;
        }
        DispatchMessage(work, j, from, subject);
    }
    work.mailbox = nullptr;
    return expunge;
}

bool ReadInbox(ListWork& work, mail::KitImap& imap)
{
    const QString name = QuotedName(work.list);
    const int total = imap.NumMessages();
    work.Log(QStringLiteral("%1 %2 total Messages in INBOX").arg(name, Number(total)));
    const SubmissionNotes notes(work.pass.dataFolder, work.list.main.identifier);
    if (total == 0) {
        notes.MarkWholeMailboxRead();
        imap.Disconnect();
        return true;
    }
    const int limit = work.pass.settings.maxMessages;
    const int count = limit != 0 && limit < total ? limit : total;
    const auto bundle = imap.FetchSequenceHeaders(1, count);
    if (!bundle) {
        work.LogAndReport(
            QStringLiteral("%1 Failed to Fetch Messages. Error: %2").arg(name, ErrorText(imap)));
        imap.Disconnect();
        return false;
    }
    bool allTaken = true;
    const bool expunge = DispatchAll(work, imap, *bundle, count, allTaken);
    // Every message of the inbox went to the rules: no limit cut it short, none was missing, no stop came.
    if (count == total && bundle->MessageCount() == count && allTaken && !work.pass.stop.StopRequested())
        notes.MarkWholeMailboxRead();
    if (expunge && imap.ExpungeAndClose())
        work.Log(QStringLiteral("%1 IMAP Expunge Inbox").arg(name));
    return true;
}

} // namespace

bool ReceiveMessagesImap(ListWork& work)
{
    LogSettings(work);
    mail::KitImap imap;
    SetUp(imap, work.list);
    return OpenInbox(work, imap) && ReadInbox(work, imap);
}

} // namespace calvetta::service
