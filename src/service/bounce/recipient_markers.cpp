// The first stage of the body cascade: the failed recipient's address where a report writes it, after
// one of the recipient markers, and the kind that the report text then gives it.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_check.h"
#include "service/bounce/byte_text.h"
#include "service/bounce/marked_address.h"

#include <algorithm>
#include <vector>

namespace calvetta::service::bounce {
namespace {

// Further signs of a temporary failure, beside the phrase list, sought ignoring case.
constexpr std::string_view kTemporarySigns[] = {"Temporary local problem", "please try later",
                                                "451 Temporary", "Status: 4.4.1"};

const std::vector<RecipientMarker>& Markers()
{
    static const std::vector<RecipientMarker> markers = [] {
        std::vector<RecipientMarker> read;
        for (const std::string_view row : RecipientMarkers)
            read.push_back(ReadMarker(row));
        return read;
    }();
    return markers;
}

} // namespace

BounceKind BounceCheck::checkRecipientMarkers(const mail::KitEmail& email)
{
    bounceAddr.clear();
    MarkedAddressReader reader(bounceData.Bytes());
    for (const RecipientMarker& marker : Markers()) {
        if (!marker.context.empty() && !bounceData.Contains(marker.context))
            continue;
        if (!bounceData.Contains(marker.phrase))
            continue;
        qsizetype cursor = 0;
        if (marker.twoStep) {
            if (const qsizetype context = bounceData.IndexOfNoCase(marker.context); context >= 0)
                cursor = context + qsizetype(marker.context.size());
        }
        const qsizetype phrase = bounceData.IndexOfNoCase(marker.phrase, cursor);
        if (phrase < 0)
            continue;
        const QByteArray candidate = reader.AddressAfter(phrase + qsizetype(marker.phrase.size()));
        // The postmaster wrote the report; the recipient is named elsewhere.
        if (ContainsNoCase(candidate, "postmaster"))
            continue;
        bounceAddr = candidate;
        if (const BounceKind kind = JudgeMarkedAddress(email); kind != BounceKind::NotBounce)
            return kind;
    }
    return BounceKind::NotBounce;
}

// The kind of a report whose marker was found; NotBounce goes on with the next marker.
BounceKind BounceCheck::JudgeMarkedAddress(const mail::KitEmail& email)
{
    if (bounceData.FindPhrase(VirusPhrases))
        return BounceKind::Virus;
    if (bounceData.FindPhrase(BlockedPhrases))
        return BounceKind::SenderBlocked;
    if (bounceData.FindPhrase(MailboxFullPhrases) || bounceData.FindPhrase(RetryLaterPhrases))
        return BounceKind::Soft;
    if (subject.FindPhrase(VirusPhrases))
        return BounceKind::Virus;
    if (CheckingForAutoReply(email, bounceData))
        return subject.Contains("Please confirm") ? BounceKind::Challenge : BounceKind::AutoReply;
    if (bounceAddr.isEmpty())
        return BounceKind::NotBounce;
    if (bounceData.FindPhrase(TemporaryFailurePhrases) ||
        std::any_of(std::begin(kTemporarySigns), std::end(kTemporarySigns),
                    [&](std::string_view sign) { return bounceData.ContainsNoCase(sign); }))
        return BounceKind::Soft;
    if (bounceData.FindPhrase(TransientPhrases))
        return BounceKind::Transient;
    if (bounceData.FindPhrase(ChallengePhrases))
        return BounceKind::Challenge;
    return BounceKind::Hard;
}

} // namespace calvetta::service::bounce
