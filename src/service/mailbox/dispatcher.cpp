// The rules in their order; the first that applies decides. Where POP3 and IMAP part ways it is in how a
// finished message leaves the mailbox: POP3 queues it for deletion after the work is done. IMAP copies it
// into the processing folder first and does the work only when that succeeded, so that a copy that fails
// for good does not repeat the work at every pass; it flags the message only once the work is stored, so
// that a crash in between repeats the work rather than losing it.
#include "service/mailbox/dispatcher.h"

#include "service/host/service_log.h"
#include "service/mailbox/dispatch_rules.h"
#include "service/mailbox/list_clients.h"
#include "service/mailbox/log_text.h"
#include "service/mailbox/requests.h"
#include "service/mailbox/returned_mail.h"
#include "service/mailbox/spool_files.h"
#include "service/mailbox/test_messages.h"
#include "storage/member_table.h"

namespace calvetta::service {
namespace {

// The part of a body that the keyword detector reads, with the line ends that close its last line.
constexpr qsizetype kExaminedBody = 16384;

class Rules
{
public:
    Rules(ListWork& work, int position, MessageTexts texts)
        : m_work(work), m_list(work.list), m_mailbox(*work.mailbox), m_position(position),
          m_texts(std::move(texts))
    {}

    bool DropBlacklisted();
    bool PassToClientHandler(const ClientMatch& match);
    bool Confirm();
    bool Subscribe(const QString& from);
    bool Remove(const QString& from);
    bool NoRuleApplied(const QString& from);

private:
    bool Pop3() const { return m_mailbox.transport() == Transport::Pop3; }
    // A blacklisted message has no work to keep: IMAP moves it at once, and false means that it could
    // not, and nothing is to be logged.
    bool FinishFirst() { return Pop3() || m_mailbox.Finish(m_position); }
    void FinishLast()
    {
        if (Pop3())
            m_mailbox.Finish(m_position);
    }
    // A request is finished once its work is stored. IMAP: a message that the request handler claimed
    // leaves the inbox then, whatever the handler made of it; one it did not claim stays.
    void FinishRequest()
    {
        if (Pop3() || m_mailbox.Claimed(m_position))
            m_mailbox.Finish(m_position);
    }
    void FinishIfClaimed()
    {
        if (m_mailbox.Claimed(m_position))
            m_mailbox.Finish(m_position);
    }
    // False, logged, when the response cannot be spooled (a full disk): the request then stays in the
    // mailbox, and the next pass works it again and spools its response then. Its member change is
    // stored already: KeptRequests tells the next pass so.
    bool Spool(SpoolKind kind, const QString& address)
    {
        if (AppendToSpool(m_work.pass.dataFolder, m_list.main.identifier, kind, address))
            return true;
        m_work.Log(
            QStringLiteral("%1 %2 Error: Cannot write spool file %3 (disk full?); the message stays in "
                           "the mailbox for the next pass")
                .arg(QuotedName(m_list), Number(m_position + 1),
                     SpoolPath(m_work.pass.dataFolder, m_list.main.identifier, kind)));
        return false;
    }
    // A request kept back is known again by its list, its kind and its sender.
    QString KeptKey(SyncAction action, const QString& address) const
    {
        return m_list.main.identifier + QLatin1Char('|') + SyncActionText(action) + QLatin1Char('|') +
               address.toLower();
    }
    void KeepUnlessSpooled(const QString& key, bool spooled, bool changed)
    {
        if (spooled)
            m_work.pass.kept.Forget(key);
        else
            m_work.pass.kept.Keep(key, changed);
    }
    QString Line(const char* format) const
    {
        return QString::fromLatin1(format).arg(QuotedName(m_list), Number(m_position + 1), m_texts.sender);
    }
    bool DisposeImap();

    ListWork& m_work;
    const storage::CListRecord& m_list;
    Mailbox& m_mailbox;
    int m_position;
    MessageTexts m_texts;
};

bool Rules::DropBlacklisted()
{
    if (!FinishFirst())
        return false;
    m_work.LogAndReport(
        QStringLiteral("%1 %2 [Blacklisted] %3 Subject: %4")
            .arg(QuotedName(m_list), Number(m_position + 1), m_texts.sender, m_texts.subject));
    m_work.SyncLog(SyncActionText(SyncAction::Blacklisted), m_texts.sender, m_texts.subject);
    FinishLast();
    return true;
}

// The handlers take the message out of the mailbox themselves, once it is safely stored.
bool Rules::PassToClientHandler(const ClientMatch& match)
{
    if (match.request == ClientRequest::ListMessage)
        return SubmitListMessage(m_work, *match.client, match.subject, m_position);
    return HandleTestMessage(m_work, match.client->address, match.subject, m_position);
}

bool Rules::Confirm()
{
    const QString& sender = m_texts.sender;
    if (m_work.pass.settings.archive == 1)
        if (const auto whole = m_mailbox.FetchWhole(m_position))
            ArchiveMessageSource(m_work, *whole, sender);
    if (!m_mailbox.Claim(m_position))
        return false;
    const QString key = KeptKey(SyncAction::Subscribe, sender);
    const std::optional<bool> kept = m_work.pass.kept.Find(key);
    if (!kept) {
        m_work.Log(Line("%1 %2 [Subscribe] USER=%3"));
        m_work.SyncLog(SyncActionText(SyncAction::Subscribe), sender, kNoDetail);
        ++m_work.counters.added;
    }
    storage::Database members(m_work.pass.database);
    const bool changed = kept.value_or(false) || members.UpdateMemberStatus(m_list.memberTable, sender,
                                                                            storage::MemberStatus::Active);
    bool spooled = false;
    if (changed) {
        spooled = Spool(SpoolKind::Welcome, sender);
    } else {
        spooled = Spool(SpoolKind::Error, sender);
        m_work.Log(QStringLiteral("%1 Error: Update Pending (double opt-in) USER=%2")
                       .arg(QuotedName(m_list), sender));
    }
    KeepUnlessSpooled(key, spooled, changed);
    if (spooled)
        m_mailbox.Finish(m_position);
    return true;
}

bool Rules::Subscribe(const QString& from)
{
    const bool confirmFirst = m_list.doubleOptIn == 1;
    const auto status =
        confirmFirst ? storage::MemberStatus::AwaitingConfirmation : storage::MemberStatus::Active;
    QString address = m_texts.sender;
    if (!ProcessFormSubscription(m_work, m_position, address, status)) {
        FinishIfClaimed();
        return Pop3() && NoRuleApplied(from);
    }
    if (!Spool(confirmFirst ? SpoolKind::ConfirmationRequest : SpoolKind::Welcome, address))
        return true;
    if (confirmFirst)
        ++m_work.counters.addPending;
    else
        ++m_work.counters.added;
    FinishRequest();
    return true;
}

bool Rules::Remove(const QString& from)
{
    if (!ReadFormAddress(m_work, m_position, m_texts.sender)) {
        FinishIfClaimed();
        return Pop3() && NoRuleApplied(from);
    }
    const QString& address = m_texts.sender;
    const QString key = KeptKey(SyncAction::Remove, address);
    const std::optional<bool> kept = m_work.pass.kept.Find(key);
    if (!kept) {
        m_work.Log(Line("%1 %2 [Remove] USER=%3"));
        m_work.SyncLog(SyncActionText(SyncAction::Remove), address, kNoDetail);
        ++m_work.counters.removed;
    }
    storage::Database members(m_work.pass.database);
    // A member removed by this very request in an earlier pass is refused as removed already: the
    // stored change counts, and the goodbye goes out.
    const bool changed = kept.value_or(false) || members.SetMemberStatus(m_list.memberTable, address,
                                                                         storage::MemberStatus::Removed, 0);
    bool spooled = false;
    if (changed) {
        spooled = Spool(SpoolKind::Goodbye, address);
    } else {
        spooled = Spool(SpoolKind::Error, address);
        m_work.Log(
            QStringLiteral("%1 Error: Update (Remove) member USER=%2").arg(QuotedName(m_list), address));
    }
    KeepUnlessSpooled(key, spooled, changed);
    if (spooled)
        FinishRequest();
    return true;
}

bool Rules::NoRuleApplied(const QString& from)
{
    if (Pop3())
        return DisposeMessage(m_work, m_position, m_texts.subject, from);
    return DisposeImap();
}

// IMAP has no forwarding and no deletion of ordinary mail: returned mail is moved, the rest stays.
bool Rules::DisposeImap()
{
    if (m_work.pass.settings.returned.DetectionOn()) {
        const auto whole = m_mailbox.FetchWhole(m_position);
        if (!whole)
            return false;
        if (ApplyBouncePolicy(m_work, *whole))
            return m_mailbox.Finish(m_position);
        const QString body = whole->Body().left(kExaminedBody) + QStringLiteral("\n\n");
        if (FilterReturnedMail(m_work, body, m_texts.subject, m_texts.sender))
            return m_mailbox.Finish(m_position);
    }
    m_work.Log(QStringLiteral("%1 %2 [NLM] From: %3 Subject: %4")
                   .arg(QuotedName(m_list), Number(m_position + 1), m_texts.sender, m_texts.subject));
    return false;
}

} // namespace

bool DispatchMessage(ListWork& work, int position, const QString& from, const QString& subject)
{
    if (work.pass.stop.StopRequested())
        return false;
    const MessageTexts texts = DeriveTexts(work.list, from, subject);
    Rules rules(work, position, texts);

    if (work.pass.blacklist.MatchesAny(texts.sender))
        return rules.DropBlacklisted();
    if (const ClientMatch match = RecogniseClient(work.clients, texts); match.client)
        return rules.PassToClientHandler(match);
    if (work.list.main.active == 0)
        return false;
    if (ConfirmsSubscription(work.list, texts))
        return rules.Confirm();
    if (AsksToSubscribe(work.list, texts))
        return rules.Subscribe(from);
    if (AsksToBeRemoved(texts))
        return rules.Remove(from);
    return rules.NoRuleApplied(from);
}

} // namespace calvetta::service
