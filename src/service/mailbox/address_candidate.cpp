// The judging of an address candidate, shared by every reader of addresses in mail. Mail is outside
// input: an address that passes here is stored, spooled, logged and named in files, so whatever could
// never be stored or answered is refused rather than cut down to some other address.
#include "service/mailbox/address_tags.h"

namespace calvetta::service {
namespace {

// The member table's TAVO_EMAIL column holds no more.
constexpr qsizetype kAddressColumn = 250;

const QLatin1Char kBlank(' ');
const QLatin1Char kApostrophe('\'');
const QLatin1Char kAt('@');

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

QString CandidateAroundAt(const QString& text)
{
    const qsizetype at = text.indexOf(kAt);
    const qsizetype start = text.lastIndexOf(kBlank, at) + 1;
    qsizetype end = text.indexOf(kBlank, at);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

QString WithoutQuotingApostrophes(QString candidate)
{
    while (candidate.startsWith(kApostrophe))
        candidate.remove(0, 1);
    const qsizetype at = candidate.indexOf(kAt);
    const qsizetype inDomain = at < 0 ? -1 : candidate.indexOf(kApostrophe, at);
    if (inDomain >= 0)
        candidate.truncate(inDomain);
    return candidate;
}

bool Acceptable(const QString& candidate)
{
    const qsizetype at = candidate.indexOf(kAt, 1);
    if (at < 0)
        return false;
    const qsizetype dot = candidate.indexOf(QLatin1Char('.'), at + 2);
    if (dot < 0 || dot == candidate.size() - 1)
        return false;
    return candidate.size() <= kAddressColumn && !HasControlCharacter(candidate);
}

} // namespace

QString AcceptedAddressAround(const QString& text)
{
    if (!text.contains(kAt))
        return {};
    const QString candidate = WithoutQuotingApostrophes(CandidateAroundAt(text).trimmed()).toLower();
    return Acceptable(candidate) ? candidate : QString();
}

} // namespace calvetta::service
