// Returned mail: the classifier's kinds against the administrator's switches, the keyword detector, and
// the member action that either of them leads to.
#include "service/mailbox/returned_mail.h"

#include "mail/kit/kit_email.h"
#include "service/host/service_log.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/pass_context.h"
#include "storage/list_record.h"
#include "storage/member_table.h"

namespace calvetta::service {
namespace {

enum class Effect
{
    MemberAction,
    LogOnly,
};

struct BounceKind
{
    int type; // the classifier's BounceType
    QString ReturnedMailSettings::*onSwitch;
    const char* kind; // of the log lines and the sync log's "Returned:" action
    Effect effect;
};

// Every other type is not returned mail.
const BounceKind kBounceKinds[] = {
    {1, &ReturnedMailSettings::hardBounce, "HARDBOUNCE", Effect::MemberAction},
    {2, &ReturnedMailSettings::softBounce, "SOFTBOUNCE", Effect::MemberAction},
    {4, &ReturnedMailSettings::generalBounce, "GENERALBOUNCE", Effect::MemberAction},
    {5, &ReturnedMailSettings::mailBlock, "MAILBLOCK", Effect::MemberAction},
    {12, &ReturnedMailSettings::challenge, "CHALLENGE", Effect::MemberAction},
    {6, &ReturnedMailSettings::autoReply, "AUTOREPLY", Effect::LogOnly},
    {7, &ReturnedMailSettings::transient, "TRANSIENT", Effect::LogOnly},
};

const QString kSwitchOn = QStringLiteral("1");

// Lines that name addresses which are not the returned member's.
const char* const kNotReturnedLines[] = {
    "mailto:", "from:", "von:", "message-id:", "boundary", "return-path", "message-id"};

// What stands around an address in a returned message's line.
const QString kReturnedSeparators = QStringLiteral("<>();:=\"");

// Pieces this short cannot hold an address worth acting on.
constexpr qsizetype kShortestPiece = 7;

bool AnyPatternIn(const std::array<QString, ReturnedMailSettings::kPatterns>& patterns,
                  const QString& upperText)
{
    for (const QString& pattern : patterns) {
        const QString upper = pattern.trimmed().toUpper();
        if (!upper.isEmpty() && upperText.contains(upper))
            return true;
    }
    return false;
}

bool IsPieceEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
}

} // namespace

bool ApplyBouncePolicy(ListWork& work, const mail::KitEmail& email)
{
    const ReturnedMailSettings& settings = work.pass.settings.returned;
    if (settings.NoKindSwitch())
        return false;
    if (!work.classifier.ExamineEmail(email))
        return false;
    const int type = work.classifier.BounceType();
    for (const BounceKind& row : kBounceKinds) {
        if (row.type != type || settings.*row.onSwitch != kSwitchOn)
            continue;
        const QString kind = QLatin1String(row.kind);
        const QString address = work.classifier.BounceAddress();
        if (row.effect == Effect::MemberAction)
            return HandleReturnedMember(work, address, kind);
        work.Log(QStringLiteral("\"%1\" In: Returned:%2 message detected EMAIL=%3")
                     .arg(work.list.main.name, kind, address));
        work.SyncLog(ReturnedAction(kind), address, kNoDetail);
        return true;
    }
    return false;
}

bool FilterReturnedMail(ListWork& work, const QString& body, const QString& subject, const QString& from)
{
    const ReturnedMailSettings& settings = work.pass.settings.returned;
    if (settings.filter != kSwitchOn)
        return false;
    if (!AnyPatternIn(settings.from, from.toUpper()) || !AnyPatternIn(settings.subject, subject.toUpper()))
        return false;

    // The list's own addresses in the body are never its returned members; nor is one address twice.
    QStringList handled;
    if (!work.list.main.adminAddress.isEmpty())
        handled << work.list.main.adminAddress;
    handled << work.list.main.address;
    bool acted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && !IsPieceEnd(body[i]))
            continue;
        const QString piece = body.mid(start, i - start);
        start = i + 1;
        if (piece.size() < kShortestPiece)
            continue;
        const QString address = ExtractReturnedAddress(piece);
        if (address.isEmpty() || handled.contains(address))
            continue;
        handled << address;
        acted = HandleReturnedMember(work, address, kReturnedByFilter) || acted;
    }
    return acted;
}

bool HandleReturnedMember(ListWork& work, const QString& address, const QString& kind)
{
    const QString member = address.trimmed();
    if (member.isEmpty())
        return false;
    storage::Database members(work.pass.database);
    const QString& table = work.list.memberTable;
    bool done = false;
    if (work.list.ext.kind != 0) {
        // The members of a linked list live elsewhere; the list's own table records the address.
        if (!members.UpdateMemberStatus(table, member, storage::MemberStatus::Returned))
            members.SetMemberStatus(table, member, storage::MemberStatus::Returned, 0);
        done = true;
    } else if (work.pass.settings.returned.remove == kSwitchOn) {
        done = members.DeleteMember(table, member);
        if (done)
            --work.list.recipients;
    } else {
        done = members.UpdateMemberStatus(table, member, storage::MemberStatus::Returned);
    }
    if (!done)
        return false;
    work.Log(QStringLiteral("\"%1\" In: Returned:%2 message detected USER=%3")
                 .arg(work.list.main.name, kind, member));
    work.SyncLog(ReturnedAction(kind), member, kNoDetail);
    ++work.counters.returned;
    return true;
}

QString ExtractReturnedAddress(const QString& line)
{
    if (!line.contains(QLatin1Char('@')))
        return {};
    QString text = line.toLower();
    for (const char* word : kNotReturnedLines)
        if (text.contains(QLatin1String(word)))
            return {};
    text.replace(QLatin1String("&lt;"), QLatin1String(" "))
        .replace(QLatin1String("&gt;"), QLatin1String(" "));
    // The apostrophe is judged with the candidate: a quote around an address, a letter inside one.
    for (QChar& c : text)
        if (kReturnedSeparators.contains(c))
            c = QLatin1Char(' ');
    return AcceptedAddressAround(QLatin1Char(' ') + text + QLatin1Char(' '));
}

} // namespace calvetta::service
