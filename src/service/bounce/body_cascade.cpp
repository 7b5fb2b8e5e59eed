// The body phrase cascade: for a message that a pattern or a header already suspects, the report
// text decides the kind. The recipient markers come first (recipient_markers.cpp), then the phrases
// that name a kind without an address, the attached returned message, the fallback rules, and last
// the suspicion itself.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_check.h"
#include "service/bounce/byte_text.h"

namespace calvetta::service::bounce {
namespace {

using mail::KitEmail;

// Past this size a body is no short notice, and its first word with an '@' is no longer the address.
constexpr qsizetype kShortNoticeBytes = 4000;

// The first word of the text that holds an '@', cleaned of the quotes and brackets around it.
QByteArray FirstAddressWord(const QByteArray& text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(' ', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView piece = QByteArrayView(text).sliced(start, end - start);
        if (piece.contains('@'))
            return Trimmed(WithoutBytes(WithoutEnclosingApostrophes(Trimmed(piece)), "<>`;"));
        start = end + 1;
    }
    return {};
}

} // namespace

BounceKind BounceCheck::checkEmailBody_mpr(const KitEmail& email)
{
    if (!m_bodyVerdict)
        m_bodyVerdict.emplace(RunBodyCascade(email), bounceAddr);
    bounceAddr = m_bodyVerdict->second;
    return m_bodyVerdict->first;
}

BounceKind BounceCheck::RunBodyCascade(const KitEmail& email)
{
    if (const BounceKind kind = checkRecipientMarkers(email); kind != BounceKind::NotBounce)
        return kind;
    if (const BounceKind kind = checkReportPhrases(email); kind != BounceKind::NotBounce)
        return kind;
    if (const BounceKind kind = checkAttachedMessage(email); kind != BounceKind::NotBounce)
        return kind;
    if (const BounceKind kind = matchRules(); kind != BounceKind::NotBounce)
        return kind;
    return isReport ? BounceKind::NotBounce : BounceKind::Suspected;
}

// Phrases that name a kind; only some of them leave an address.
BounceKind BounceCheck::checkReportPhrases(const KitEmail& email)
{
    std::optional<std::string_view> virus = bounceData.FindPhrase(VirusPhrases);
    if (!virus)
        virus = subject.FindPhrase(VirusPhrases);
    if (virus) {
        if (virus->find("GFI MailSecurity") != std::string_view::npos)
            AddressFromSenderWhenEmpty();
        return BounceKind::Virus;
    }
    if (bounceData.FindPhrase(GeneralFailurePhrases))
        return BounceKind::GeneralWithoutAddress;
    if (CheckingForAutoReply(email, bounceData)) {
        AddressFromSenderWhenEmpty();
        if (ContainsNoCase(bounceAddr, "postmaster"))
            bounceAddr.clear();
        if (bounceData.Contains("Sender Address Verification"))
            return BounceKind::Challenge;
        if (bounceData.Contains("account is inactive"))
            return BounceKind::Hard;
        return BounceKind::AutoReply;
    }
    if (bounceData.FindPhrase(UnsubscribeBodyPhrases) || subject.FindPhrase(UnsubscribeSubjectPhrases)) {
        AddressFromSenderWhenEmpty();
        return BounceKind::Unsubscribe;
    }
    if (bounceData.FindPhrase(TransientPhrases))
        return BounceKind::Transient;
    if (bounceData.FindPhrase(RetryLaterPhrases))
        return BounceKind::Soft;
    if (bounceData.FindPhrase(NoSuchUserPhrases)) {
        if (bounceData.Bytes().size() < kShortNoticeBytes)
            bounceAddr = FirstAddressWord(bounceData.Bytes());
        return bounceAddr.isEmpty() ? BounceKind::NotBounce : BounceKind::Hard;
    }
    if (bounceData.FindPhrase(ChallengePhrases))
        return BounceKind::Challenge;
    return BounceKind::NotBounce;
}

// The returned message itself, attached: its first recipient is the address.
BounceKind BounceCheck::checkAttachedMessage(const KitEmail& email)
{
    const std::unique_ptr<KitEmail> attached = email.FirstAttachedMessage();
    if (!attached)
        return BounceKind::NotBounce;
    bounceAddr = attached->GetTo(0).toUtf8();
    if (bounceAddr.isEmpty())
        return BounceKind::NotBounce;
    const ScannedText& text = PlainTextBody(email);
    if (text.FindPhrase(MailboxFullPhrases) || bounceData.FindPhrase(MailboxFullPhrases) ||
        text.FindPhrase(BlockedPhrases) || bounceData.FindPhrase(TemporaryFailurePhrases) ||
        bounceData.FindPhrase(BlockedPhrases))
        return BounceKind::Soft;
    if (subject.FindPhrase(AbusePhrases))
        return BounceKind::AbuseReport;
    if (subject.ContainsNoCase("delay"))
        return BounceKind::Transient;
    if (bounceData.ContainsNoCase("452 4.1.1"))
        return BounceKind::Soft;
    return BounceKind::Hard;
}

BounceKind BounceCheck::matchRules() const
{
    for (const BounceRule& rule : FallbackRules) {
        if (FieldMatches(rule.field, rule.match, rule.phrase))
            return rule.result;
    }
    return BounceKind::NotBounce;
}

bool BounceCheck::CheckingForAutoReply(const KitEmail& email, const ScannedText& text)
{
    if (text.ContainsAnyExact(AutoReplyBodyPhrases))
        return true;
    if (m_outside.autoResponders.contains(fromAddr) || ContainsNoCase(fromAddr, "listserv@"))
        return true;
    if (ContainsNoCase(fromName, "auto response"))
        return true;
    const ScannedText& sent = TrimmedSubject(email);
    if (sent.ContainsNoCase("Auto reply"))
        return true;
    if (ContainsNoCase(fromAddr, "postmaster") && sent.ContainsNoCase("Email changed"))
        return true;
    return !StartsWithNoCase(sent.Bytes(), "Fwd:") && sent.FindPhrase(AutoReplySubjectPhrases);
}

} // namespace calvetta::service::bounce
