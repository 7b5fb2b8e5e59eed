// The scanned text that answers the classifier's phrase questions from one pass, in their case and
// list order; and the wildcard match of the subject and sender patterns.
#include "service/bounce/byte_text.h"
#include "service/bounce/scanned_text.h"
#include "service/bounce/wildcard_match.h"

#include <gtest/gtest.h>

namespace calvetta::service::bounce {
namespace {

TEST(ScannedText, AnswersPhraseQuestionsInTheirCaseAndListOrder)
{
    const ScannedText text(QByteArray("Final-Recipient: RFC822; gone@example.org\r\n"
                                      "Diagnostic-Code: smtp; 552 5.2.2 MAILBOX FULL; QUOTA EXCEEDED\r\n"
                                      "Final-Recipient: rfc822; other@example.org\r\n"));
    // Table phrases and phrases outside the tables alike.
    EXPECT_TRUE(text.Contains("Final-Recipient: RFC822;"));
    EXPECT_FALSE(text.Contains("Final-recipient: RFC822;"));
    EXPECT_TRUE(text.ContainsNoCase("final-recipient: rfc822;"));
    EXPECT_TRUE(text.Contains("5.2.2"));
    EXPECT_FALSE(text.Contains("5.2.3"));
    EXPECT_TRUE(text.ContainsNoCase("mailbox FULL; QUOTA"));
    // Later occurrences, from a cursor.
    const qsizetype first = text.IndexOfNoCase("Final-Recipient: rfc822;");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(text.IndexOfNoCase("Final-Recipient: rfc822;", first + 1),
              text.Bytes().indexOf("Final-Recipient: rfc822; other"));
    EXPECT_EQ(text.IndexOfNoCase("Final-Recipient: rfc822;", text.Bytes().size()), -1);
    // The first phrase of the list, not the first in the text.
    EXPECT_EQ(text.FindPhrase(MailboxFullPhrases), std::optional<std::string_view>("ailbox full"));
    EXPECT_EQ(text.FindPhrase(VirusPhrases), std::nullopt);
    EXPECT_FALSE(text.ContainsAnyExact(MailboxFullPhrases));
    EXPECT_TRUE(ScannedText(QByteArray("x quota exceeded")).ContainsAnyExact(MailboxFullPhrases));
}

TEST(ScannedText, FoldsTheHighLatinBytesOnlyInContains)
{
    const ScannedText text(QByteArray("R\xc4PONSE"));
    EXPECT_TRUE(text.ContainsNoCase("r\xe4ponse"));
    EXPECT_FALSE(text.Contains("R\xe4PONSE"));
    EXPECT_FALSE(StartsWithNoCase("R\xc4PONSE", "r\xe4"));
    EXPECT_TRUE(StartsWithNoCase("R\xc4PONSE", "r\xc4"));
}

TEST(WildcardMatch, TakesEachSegmentAtItsFirstOccurrence)
{
    const struct
    {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"RE: OUT OF OFFICE UNTIL MAY", "*OUT OF OFFICE*", true},
        {"OUT OF OFFICE", "*OUT OF OFFICE*", true},
        {"OUT OF OFFIC", "*OUT OF OFFICE*", false},
        {"RE: AUTO-RESPONSE", "*AUTO-RESPONSE", true},
        {"AUTO-RESPONSE: RE", "*AUTO-RESPONSE", false},
        {"WARNING: MESSAGE 4F2 DELAYED 4 HOURS", "WARNING: MESSAGE * DELAYED * HOURS", true},
        {"WARNING: MESSAGE DELAYED 4 HOURS", "WARNING: MESSAGE * DELAYED * HOURS", false},
        {"WARNING: MESSAGE 4F2 DELAYED 4 HOURS AGO", "WARNING: MESSAGE * DELAYED * HOURS", false},
        {"ABSENT", "ABS**ENT", true},
        {"DELIVERY FAILED", "DELIVERY FAILED", true},
        {"DELIVERY FAILED!", "DELIVERY FAILED", false},
        {"", "*", true},
        {"", "**", true},
        {"", "", true},
        {"", "*A", false},
        {"AB", "AB*B", false}, // the last segment must follow what the first took
        {"ABB", "AB*B", true},
    };
    for (const auto& test : cases)
        EXPECT_EQ(WildcardMatch(test.text, test.pattern), test.matches) << test.text << " ~ " << test.pattern;
}

} // namespace
} // namespace calvetta::service::bounce
