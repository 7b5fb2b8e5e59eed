// One list's mailbox over POP3. The session reads the log like a transcript: who and where, how many,
// what each message was, what was deleted. Nothing is deleted until the end, in one request, so that a
// message that no rule finished stays on the server for the next pass.
#include "mail/compose/mail_session.h"
#include "service/mailbox/dispatcher.h"
#include "service/mailbox/kit_mailboxes.h"
#include "service/mailbox/log_text.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/receive.h"
#include "service/mailbox/submission_notes.h"
#include "storage/list_record.h"
#include "storage/recordsets.h"

namespace calvetta::service {
namespace {

enum class Pop3State
{
    Read,
    NoConnection,
    MissingMessage,
    Empty,
};

void LogSettings(ListWork& work)
{
    const storage::CListRecord& list = work.list;
    LogSessionStart(work);
    const QString connecting = list.pop.ssl
                                   ? QStringLiteral("<Connecting to POP3 Mailserver %1 on Port %2 (SSL)>")
                                   : QStringLiteral("<Connecting to POP3 Mailserver %1 on Port %2>");
    work.Log(connecting.arg(list.pop.server, Number(list.pop.port)));
    work.Log(QStringLiteral("<List-Email: %1>").arg(list.main.address));
    work.Log(QStringLiteral("<POP3-User: %1>").arg(list.pop.user));
}

// An alias list shares its mailbox with other addresses: only what was sent to its own is its mail.
bool MeantForList(ListWork& work, const mail::KitEmail& email, int position, int count)
{
    if (!work.list.pop.alias)
        return true;
    const QString to = email.GetTo(0).toLower();
    if (to.contains(work.list.main.address))
        return true;
    work.Log(QStringLiteral("%1 Message %2/%3 not for this List (To: %4)")
                 .arg(QuotedName(work.list), Number(position + 1), Number(count), to));
    return false;
}

// `whole` tells whether every message of the mailbox went to the rules: no limit cut the list short, none
// was missing and no stop passed over the rest.
Pop3State ReadMessages(ListWork& work, const mail::KitEmailBundle& bundle, int& count, bool& whole)
{
    const storage::CListRecord& list = work.list;
    work.Log(QStringLiteral("%1 Connected to %2 on Port %3")
                 .arg(QuotedName(list), list.pop.server, Number(list.pop.port)));
    count = bundle.MessageCount();
    work.Log(QStringLiteral("%1 %2 Message(s) in POP3-Mailbox: %3")
                 .arg(QuotedName(list), Number(count), list.pop.user));
    const int limit = work.pass.settings.maxMessages;
    if (limit != 0 && count > limit)
        count = limit;
    // The kit fetched no more headers than the limit, so a full bundle may hide more messages behind it.
    whole = limit == 0 || bundle.MessageCount() < limit;
    if (count == 0)
        return Pop3State::Empty;

    Pop3State state = Pop3State::Read;
    Pop3Mailbox mailbox(work.session, bundle);
    work.mailbox = &mailbox;
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        // Once a stop is asked for, the rest is passed over; what was finished is still deleted below.
        stopped = stopped || work.pass.stop.StopRequested();
        if (stopped)
            continue;
        const auto email = bundle.GetEmail(i);
        if (!email) {
            state = Pop3State::MissingMessage;
            whole = false;
            continue;
        }
        const QString subject = email->Subject();
        const QString from = email->From();
        if (MeantForList(work, *email, i, count))
            DispatchMessage(work, i, from, subject);
    }
    work.mailbox = nullptr;
    whole = whole && !stopped;
    return state;
}

void LogSummary(ListWork& work, Pop3State state, int count)
{
    const QString name = QuotedName(work.list);
    switch (state) {
    case Pop3State::Read:
        work.Log(QStringLiteral("%1 %2 Message(s) received").arg(name, Number(count)));
        break;
    case Pop3State::NoConnection: {
        QString text = QStringLiteral("%1 Error: Failed to connect to %2; %3")
                           .arg(name, work.list.pop.server, work.session.GetMailboxErrorText());
        text.remove(QStringLiteral("TavoKitLog:"));
        work.LogAndReport(text);
        break;
    }
    case Pop3State::MissingMessage:
        work.LogAndReport(QStringLiteral("%1 Error: Connection (Timeout) or POP3 error").arg(name));
        break;
    case Pop3State::Empty:
        work.Log(QStringLiteral("%1 No Mail").arg(name));
        break;
    }
}

void DeleteFinished(ListWork& work)
{
    mail::CMailSession& session = work.session;
    if (session.DeletionQueue().isEmpty())
        return;
    const QString name = QuotedName(work.list);
    session.SetImmediateDelete(true);
    work.Log(QStringLiteral("%1 Delete Message(s) from POP3 ...").arg(name));
    if (session.DeleteMultiple(session.DeletionQueue())) {
        work.Log(
            QStringLiteral("%1 %2 Message(s) deleted").arg(name, Number(session.DeletionQueue().size())));
    } else {
        // The mailings that client messages of this session became stand. Their messages stay on the
        // server, and reading one again finds its note, so it becomes no second mailing; cancelling them
        // would lose every one whose message the server did delete when only its answer was lost.
        work.LogAndReport(QStringLiteral("Error: POP3 DELETE FAILED"));
    }
    session.DeletionQueue().clear();
    session.SessionTasks().clear();
}

} // namespace

bool ReceiveMessagesPop3(ListWork& work)
{
    work.session.DeletionQueue().clear();
    work.session.SessionTasks().clear();
    LogSettings(work);

    int count = 0;
    bool whole = false;
    Pop3State state = Pop3State::NoConnection;
    if (const auto bundle = work.session.GetAllHeaders(2))
        state = ReadMessages(work, *bundle, count, whole);
    if (whole && (state == Pop3State::Read || state == Pop3State::Empty))
        SubmissionNotes(work.pass.dataFolder, work.list.main.identifier).MarkWholeMailboxRead();
    LogSummary(work, state, count);
    DeleteFinished(work);

    work.session.Pop3EndSession();
    work.Log(QStringLiteral("%1 Disconnected").arg(QuotedName(work.list)));
    return true;
}

} // namespace calvetta::service
