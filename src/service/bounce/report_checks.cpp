// The checks of a report's machine-readable part: feedback reports, and the fields of delivery status
// and disposition notifications.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_check.h"
#include "service/bounce/byte_text.h"

#include <utility>

namespace calvetta::service::bounce {
namespace {

using mail::KitEmail;

// Feedback types by their word; any other word is a status report.
constexpr std::pair<std::string_view, BounceKind> kFeedbackTypes[] = {
    {"virus", BounceKind::Virus},
    {"abuse", BounceKind::AbuseReport},
    {"fraud", BounceKind::AbuseReport},
};

// Delivery actions by their word. A relayed message went on to a system that reports no further, which
// is what a relay success notification tells.
constexpr std::pair<std::string_view, BounceKind> kActions[] = {
    {"delayed", BounceKind::Transient},
    {"delivered", BounceKind::Transient},
    {"failed", BounceKind::Hard},
    {"relayed", BounceKind::RelaySuccess},
};

// The address types that lead a recipient field, each taken out once.
constexpr std::string_view kAddressTypes[] = {"RFC822;", "rfc822;", "LOCAL;", "local;"};

QByteArray StatusField(const KitEmail& email, const char* name)
{
    return email.Root().DeliveryStatusField(QLatin1String(name)).toUtf8();
}

template <std::size_t N>
BounceKind KindOfWord(const QByteArray& word, const std::pair<std::string_view, BounceKind> (&table)[N])
{
    for (const auto& [known, kind] : table) {
        if (EqualsNoCase(word, View(known)))
            return kind;
    }
    return BounceKind::NotBounce;
}

} // namespace

BounceKind BounceCheck::checkMultipartReport(const KitEmail& email)
{
    if (const BounceKind feedback = checkFeedbackReport(email); feedback != BounceKind::NotBounce)
        return feedback;
    ReportInfo info = getMultipartReportInfo(email);
    if (info.reportText.FindPhrase(BlockedPhrases))
        return BounceKind::SenderBlocked;
    if (info.diagnosticCode.FindPhrase(MailboxFullPhrases) ||
        info.diagnosticCode.FindPhrase(RetryLaterPhrases)) {
        SetBounceData(std::move(info.reportText));
        return BounceKind::Soft;
    }
    if (const ScannedText& plain = PlainTextBody(email); plain.FindPhrase(MailboxFullPhrases)) {
        SetBounceData(plain);
        return BounceKind::Soft;
    }
    BounceKind kind = KindOfWord(info.action, kActions);
    if (kind == BounceKind::NotBounce && info.disposition.endsWith("displayed"))
        kind = BounceKind::RelaySuccess;
    if (kind != BounceKind::NotBounce)
        SetBounceData(std::move(info.reportText));
    return kind;
}

BounceKind BounceCheck::checkFeedbackReport(const KitEmail& email)
{
    const QByteArray type = getFeedbackType(email);
    if (type.isEmpty())
        return BounceKind::NotBounce;
    const BounceKind kind = KindOfWord(type, kFeedbackTypes);
    return kind != BounceKind::NotBounce ? kind : BounceKind::Transient;
}

QByteArray BounceCheck::getFeedbackType(const KitEmail& email)
{
    return StatusField(email, "Feedback-Type");
}

BounceCheck::ReportInfo BounceCheck::getMultipartReportInfo(const KitEmail& email)
{
    ReportInfo info;
    info.disposition = StatusField(email, "Disposition");
    info.action = StatusField(email, "Action");
    info.diagnosticCode = ScannedText(StatusField(email, "Diagnostic-Code"));

    // The recipient as first addressed; a Final-Recipient that an alias generated is not that one.
    QByteArray recipient = StatusField(email, "Original-recipient");
    if (recipient.isEmpty() && !PlainTextBody(email).Contains("(generated from"))
        recipient = StatusField(email, "Final-Recipient");
    if (recipient.isEmpty())
        recipient = StatusField(email, "Original-Rcpt-To");
    for (const std::string_view type : kAddressTypes)
        recipient = WithoutFirst(recipient, View(type));
    bounceAddr = Trimmed(recipient);
    if (bounceAddr.contains("vFileStorage"))
        bounceAddr.clear();

    info.reportText = ScannedText(email.Root().DeliveryStatusText().toUtf8());
    return info;
}

} // namespace calvetta::service::bounce
