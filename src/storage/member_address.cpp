// The address is found the way senders write it ("Name" <a@b.org>, a@b.org (Name), EMAIL: a@b.org) and
// then judged. An apostrophe is a quote around an address but a letter inside one (o'brien@), so it is
// not a separator: it is only taken off the ends of the address and ends its domain. What could never be
// stored or answered is refused rather than cut down to some other address.
#include "storage/member_address.h"

namespace calvetta::storage {
namespace {

// The member table's TAVO_EMAIL column holds no more.
constexpr qsizetype kAddressColumn = 250;

// Characters that stand around addresses and never in one; the apostrophe is not among them.
const QString kSeparators = QStringLiteral("<>()\"]:[=;");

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

// A quoted display name, with whatever stands before it, never competes with the address after it.
QString WithoutQuotedName(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? text : text.mid(close + 1);
}

// The run of characters around the first "@", between the spaces on either side.
QString CandidateAroundAt(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const qsizetype start = text.lastIndexOf(QLatin1Char(' '), at) + 1;
    qsizetype end = text.indexOf(QLatin1Char(' '), at);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

// Apostrophes that quote the address go; one inside the local part stays, and one in the domain, where
// no address has one, ends it.
QString WithoutQuotingApostrophes(QString candidate)
{
    const QLatin1Char apostrophe('\'');
    while (candidate.startsWith(apostrophe))
        candidate.remove(0, 1);
    const qsizetype at = candidate.indexOf(QLatin1Char('@'));
    const qsizetype inDomain = at < 0 ? -1 : candidate.indexOf(apostrophe, at);
    if (inDomain >= 0)
        candidate.truncate(inDomain);
    return candidate;
}

bool Acceptable(const QString& candidate)
{
    const qsizetype at = candidate.indexOf(QLatin1Char('@'), 1);
    if (at < 0)
        return false;
    const qsizetype dot = candidate.indexOf(QLatin1Char('.'), at + 2);
    if (dot < 0 || dot == candidate.size() - 1)
        return false;
    return candidate.size() <= kAddressColumn && !HasControlCharacter(candidate);
}

} // namespace

QString ExtractAddress(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    text = QLatin1Char(' ') + WithoutQuotedName(text) + QLatin1Char(' ');
    if (!text.contains(QLatin1Char('@')))
        return {};
    for (QChar& c : text)
        if (kSeparators.contains(c))
            c = QLatin1Char(' ');
    return AcceptedAddressAround(text);
}

QString AcceptedAddressAround(const QString& text)
{
    if (!text.contains(QLatin1Char('@')))
        return {};
    const QString candidate = WithoutQuotingApostrophes(CandidateAroundAt(text).trimmed()).toLower();
    return Acceptable(candidate) ? candidate : QString();
}

} // namespace calvetta::storage
