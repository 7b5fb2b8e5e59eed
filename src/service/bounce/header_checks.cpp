// The check cascade and its checks of headers, senders and the fixed forms of subjects.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_check.h"
#include "service/bounce/byte_text.h"

namespace calvetta::service::bounce {
namespace {

using mail::KitEmail;

QByteArray HeaderOf(const KitEmail& email, const char* name)
{
    return email.Header(QLatin1String(name)).toUtf8();
}

bool HasValueYes(const KitEmail& email, const char* name)
{
    return email.HasHeaderValue(QLatin1String(name), QStringLiteral("yes"));
}

// Signs of challenge systems, each a phrase that a field contains (and a second one, when given).
struct ChallengeSign
{
    RuleField field;
    std::string_view phrase;
    std::string_view alsoPhrase;
};
constexpr ChallengeSign kChallengeSigns[] = {
    {RuleField::FromName, "Bluebottle Verification System", {}},
    {RuleField::BounceData, "protected by Bluebottle", {}},
    {RuleField::Subject, "My spam filter requires", {}},
    {RuleField::FromName, "Challenge Response", {}},
    {RuleField::FromAddr, "rfxnoreply", {}},
    {RuleField::BounceData, "one-time request to confirm", {}},
    {RuleField::BounceData, "To authenticate your email, go to", {}},
    {RuleField::BounceData, "antispam", "captcha.jsp"},
    {RuleField::BounceData, "MailInBlack", {}},
};

} // namespace

BounceKind BounceCheck::checkEmailInner(const KitEmail& email)
{
    BounceKind kind = checkAVGMAIL(email);
    if (kind == BounceKind::NotBounce)
        kind = checkSpecialCases1(email);
    if (kind == BounceKind::NotBounce && isReport)
        kind = checkMultipartReport(email);
    if (kind == BounceKind::NotBounce)
        kind = checkSpecialSubjects(email);
    if (kind == BounceKind::NotBounce)
        kind = checkSubjectList(email);
    if (kind == BounceKind::NotBounce)
        kind = checkFromAddrList(email);
    if (kind != BounceKind::NotBounce)
        return kind;
    if (const std::optional<BounceKind> decided = checkSpecialCases2(email))
        return *decided;
    // A report that nothing above explained failed, softly when it says why.
    if (isReport) {
        return bounceData.FindPhrase(MailboxFullPhrases) || bounceData.FindPhrase(TemporaryFailurePhrases)
                   ? BounceKind::Soft
                   : BounceKind::Hard;
    }
    return checkSpecialCases3(email);
}

// A report that an antivirus gateway wrapped into a mixed message of its own.
BounceKind BounceCheck::checkAVGMAIL(const KitEmail& email)
{
    const QString type = email.Root().ContentType();
    const bool mixed = type.compare(QLatin1String("multipart/mixed"), Qt::CaseInsensitive) == 0 ||
                       type.compare(QLatin1String("multipart/x-mixed-replace"), Qt::CaseInsensitive) == 0;
    if (!mixed || !HeaderOf(email, "content-type").contains("AVGMAIL") ||
        email.Root().SubPart(0).ContentType() != QLatin1String("multipart/report"))
        return BounceKind::NotBounce;
    const BounceKind kind = checkMultipartReport(email);
    return kind != BounceKind::NotBounce ? kind : BounceKind::Hard;
}

BounceKind BounceCheck::checkSpecialCases1(const KitEmail& email)
{
    if (HasValueYes(email, "X-Autoreply") || ContainsNoCase(fromName, "Autoresponder")) {
        AddressFromSender();
        return BounceKind::AutoReply;
    }
    if (const BounceKind kind = checkWebmailDaemon(); kind != BounceKind::NotBounce)
        return kind;
    if (const BounceKind kind = checkChallengeService(email); kind != BounceKind::NotBounce)
        return kind;
    for (const ChallengeSign& sign : kChallengeSigns) {
        if (FieldMatches(sign.field, RuleMatch::Contains, sign.phrase) &&
            (sign.alsoPhrase.empty() || FieldMatches(sign.field, RuleMatch::Contains, sign.alsoPhrase))) {
            AddressFromSenderWhenEmpty();
            return BounceKind::Challenge;
        }
    }
    // The address is left to the fallbacks after the cascade.
    if (EqualsNoCase(subject.Bytes(), "Out of office") || ContainsNoCase(fromName, "Auto-reply") ||
        bounceData.Contains("We will get back to you within"))
        return BounceKind::AutoReply;
    return BounceKind::NotBounce;
}

// The webmail provider's daemon ends its report with the bare name of the mailbox after a colon.
BounceKind BounceCheck::checkWebmailDaemon()
{
    if (m_outside.webmailDaemon.isEmpty() || !EqualsNoCase(fromAddr, m_outside.webmailDaemon))
        return BounceKind::NotBounce;
    const QByteArray& data = bounceData.Bytes();
    const qsizetype colon = data.lastIndexOf(':');
    if (colon < 0)
        return BounceKind::NotBounce;
    const QByteArray name = Trimmed(QByteArrayView(data).sliced(colon + 1));
    if (name.contains(' ') || name.contains('\n') || name.size() >= 50)
        return BounceKind::NotBounce;
    bounceAddr = name + '@' + m_outside.webmailDomain;
    return bounceData.FindPhrase(BlockedPhrases) ? BounceKind::SenderBlocked : BounceKind::Hard;
}

BounceKind BounceCheck::checkChallengeService(const KitEmail& email)
{
    if (m_outside.challengeLabel.isEmpty() || !ContainsNoCase(fromAddr, m_outside.challengeLabel))
        return BounceKind::NotBounce;
    if (fromName.contains('@')) {
        bounceAddr = fromName;
        return BounceKind::Challenge;
    }
    if (!m_outside.challengeNoReply.isEmpty() &&
        ContainsNoCase(HeaderOf(email, "Errors-to"), m_outside.challengeNoReply))
        return subject.Contains("(verification)") ? BounceKind::Challenge : BounceKind::AutoReply;
    return BounceKind::NotBounce;
}

// Subjects that carry the failed address themselves; prefixes and equality in exact case.
BounceKind BounceCheck::checkSpecialSubjects(const KitEmail& email)
{
    const QByteArray& text = subject.Bytes();
    // Without a '<' the steps up to the equality test cannot match: their prefixes differ.
    if (text.startsWith("Returned mail: User unknown:") && text.contains('<')) {
        bounceAddr = Trimmed(WithoutBytes(QByteArrayView(text).sliced(text.indexOf('<')), "<>"));
        return BounceKind::Hard;
    }
    if (constexpr QByteArrayView prefix = "Delivery failure ("; text.startsWith(prefix)) {
        bounceAddr = Trimmed(WithoutBytes(QByteArrayView(text).sliced(prefix.size()), ")"));
        return BounceKind::Hard;
    }
    if (constexpr QByteArrayView prefix = "Unable to deliver to "; text.startsWith(prefix)) {
        if (const QByteArray word = WordAt(text, prefix.size()); word.contains('@'))
            bounceAddr = Trimmed(word);
        return BounceKind::Hard;
    }
    if (constexpr QByteArrayView prefix = "DELIVERY FAILURE: User "; text.startsWith(prefix)) {
        if (const qsizetype open = text.indexOf('(', prefix.size()); open >= 0) {
            if (const QByteArray word = WordAt(text, open + 1); word.contains('@'))
                bounceAddr = Trimmed(WithoutBytes(word, "()"));
        }
        return BounceKind::Hard;
    }
    if (text == "Invalid E-Mail Address") {
        bounceAddr = Trimmed(HeaderOf(email, "original-recipient").replace("rfc822;", ""));
        if (!bounceAddr.isEmpty())
            return BounceKind::Hard;
    }
    if (ContainsNoCase(text, "confirmation") && !HeaderOf(email, "X-WhiteList-Confirmation").isEmpty()) {
        AddressFromSender();
        return BounceKind::Challenge;
    }
    return BounceKind::NotBounce;
}

std::optional<BounceKind> BounceCheck::checkSpecialCases2(const KitEmail& email)
{
    if (HasValueYes(email, "X-Autoreply")) {
        AddressFromSender();
        return BounceKind::AutoReply;
    }
    if (!HeaderOf(email, "X-ChoiceMail-Registration-Request").isEmpty()) {
        AddressFromSender();
        if (ContainsNoCase(bounceAddr, "donotreply"))
            bounceAddr.clear();
        return BounceKind::Challenge;
    }
    // A confirmation request whose body names the address that it holds back.
    if (ContainsNoCase(HeaderOf(email, "Reply-To"), "webmaster-confirm")) {
        checkEmailBody_mpr(email);
        return BounceKind::Challenge;
    }
    // A report of a known kind of server: the body cascade's answer stands, even "not a bounce".
    if (!HeaderOf(email, "X-DSNContext").isEmpty())
        return checkEmailBody_mpr(email);
    if (email.HasHeaderValue(QStringLiteral("delivered-to"), QStringLiteral("autoresponder"))) {
        AddressFromSender();
        return BounceKind::AutoReply;
    }
    const ScannedText& body = MainBody(email);
    if (body.ContainsNoCase("this is an auto response") || body.ContainsNoCase("This is an automatic reply"))
        return BounceKind::AutoReply;
    const QByteArray& host = m_outside.challengeWebHost;
    if (!host.isEmpty() &&
        body.ContainsNoCase(std::string_view(host.constData(), std::size_t(host.size())))) {
        if (bounceAddr.isEmpty())
            bounceAddr = email.GetTo(0).toUtf8();
        return BounceKind::Challenge;
    }
    return std::nullopt;
}

// Messages that are not reports: the headers that automatic answers carry.
BounceKind BounceCheck::checkSpecialCases3(const KitEmail& email)
{
    if (!HeaderOf(email, "X-Apple-Unsubscribe").isEmpty()) {
        AddressFromSender();
        return BounceKind::Unsubscribe;
    }
    if (!HeaderOf(email, "Auto-Submitted").isEmpty()) {
        AddressFromSender();
        return BounceKind::AutoReply;
    }
    if (HeaderOf(email, "Precedence") == "auto_reply") {
        AddressFromSender();
        return bounceData.Contains("one-time inconvenience") ? BounceKind::Challenge : BounceKind::AutoReply;
    }
    if (ContainsNoCase(HeaderOf(email, "Reply-To"), "challengereply")) {
        AddressFromSender();
        return BounceKind::AutoReply;
    }
    if (ContainsNoCase(fromAddr, "autoresponder"))
        return BounceKind::AutoReply;
    return BounceKind::NotBounce;
}

} // namespace calvetta::service::bounce
