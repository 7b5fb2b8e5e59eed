// How the tables' rows are read: the recipient markers' brackets, and the list of every phrase that
// the phrase scan must know.
#include "service/bounce/phrase_tables.h"

namespace calvetta::service::bounce {

RecipientMarker ReadMarker(std::string_view row)
{
    if (!row.starts_with('['))
        return {{}, row, false};
    const bool twoStep = row.starts_with("[[");
    const std::size_t open = twoStep ? 2 : 1;
    const std::size_t close = row.find(']', open);
    if (close == std::string_view::npos)
        return {{}, row.substr(open), false};
    return {row.substr(open, close - open), row.substr(close + 1), twoStep};
}

std::vector<std::string_view> ScannedPhrases()
{
    std::vector<std::string_view> phrases;
    for (const std::string_view row : RecipientMarkers) {
        const RecipientMarker marker = ReadMarker(row);
        if (!marker.context.empty())
            phrases.push_back(marker.context);
        phrases.push_back(marker.phrase);
    }
    for (const BouncePhraseTable table :
         {GeneralFailurePhrases, VirusPhrases, BlockedPhrases, MailboxFullPhrases, RetryLaterPhrases,
          NoSuchUserPhrases, TemporaryFailurePhrases, TransientPhrases, ChallengePhrases, AbusePhrases,
          UnsubscribeSubjectPhrases, UnsubscribeBodyPhrases, AutoReplyBodyPhrases, AutoReplySubjectPhrases})
        phrases.insert(phrases.end(), table.begin(), table.end());
    for (const BounceRule& rule : FallbackRules)
        phrases.push_back(rule.phrase);
    return phrases;
}

} // namespace calvetta::service::bounce
