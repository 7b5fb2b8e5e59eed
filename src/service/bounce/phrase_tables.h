// The constant tables of the classifier: the phrase lists that the checks seek in report texts,
// subjects and senders, the subject and sender patterns, and the fallback rules. They are data: each
// list keeps its order, which is the order in which its phrases are tried, and its repeats. Rows that
// were outside parties' addresses (providers' auto-responders and mail daemons, challenge services'
// hosts) are not kept.
#pragma once

#include "service/bounce/bounce_kind.h"

#include <span>
#include <string_view>
#include <vector>

namespace calvetta::service::bounce {

// An ordered list of UTF-8 phrases; its end is its size.
using BouncePhraseTable = std::span<const std::string_view>;

extern const BouncePhraseTable RecipientMarkers;
extern const BouncePhraseTable GeneralFailurePhrases;
extern const BouncePhraseTable VirusPhrases;
extern const BouncePhraseTable BlockedPhrases;
extern const BouncePhraseTable MailboxFullPhrases;
extern const BouncePhraseTable RetryLaterPhrases;
extern const BouncePhraseTable NoSuchUserPhrases;
extern const BouncePhraseTable TemporaryFailurePhrases;
extern const BouncePhraseTable TransientPhrases;
extern const BouncePhraseTable ChallengePhrases;
extern const BouncePhraseTable AbusePhrases;
extern const BouncePhraseTable UnsubscribeSubjectPhrases;
extern const BouncePhraseTable UnsubscribeBodyPhrases;
extern const BouncePhraseTable AutoReplyBodyPhrases;
extern const BouncePhraseTable AutoReplySubjectPhrases;

// Patterns that admit a message to the body cascade: with '*' a wildcard pattern, else a prefix.
extern const BouncePhraseTable SubjectPatterns;
extern const BouncePhraseTable SenderPatterns;

// A row of RecipientMarkers read: the phrase after which the address follows, and the context that
// must occur first ("[C]P"); with "[[C]P" the phrase is sought only after the context's first
// occurrence. A row whose bracket is never closed is its phrase alone.
struct RecipientMarker
{
    std::string_view context; // empty: none
    std::string_view phrase;
    bool twoStep = false;
};
RecipientMarker ReadMarker(std::string_view row);

// The last answers of the body cascade, tried in order on one of four fields.
enum class RuleField
{
    Subject = 1,
    BounceData = 2,
    FromName = 3,
    FromAddr = 4,
};
enum class RuleMatch
{
    BeginsWith = 1,
    BeginsWithNoCase = 2,
    Contains = 3,
    ContainsNoCase = 4,
};
struct BounceRule
{
    RuleField field;
    RuleMatch match;
    std::string_view phrase;
    BounceKind result;
};
extern const std::span<const BounceRule> FallbackRules;

// Every phrase that the checks seek in a text through the phrase scan (scanned_text.h): the phrase
// lists, the markers' contexts and phrases, and the rules' phrases.
std::vector<std::string_view> ScannedPhrases();

} // namespace calvetta::service::bounce
