// Returned mail in the shapes that mail servers send it, each message file with the kind and the
// address that the classifier must find in it; and what the examiner does with mail that it cannot
// read.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_examiner.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

QString MessagePath(const char* file)
{
    return QStringLiteral(CALVETTA_BOUNCE_MESSAGES "/") + QLatin1String(file);
}

mail::KitEmail Load(const char* file)
{
    mail::KitEmail email;
    EXPECT_TRUE(email.LoadEml(MessagePath(file))) << file;
    return email;
}

struct ReturnedMessage
{
    const char* file;
    int type;
    const char* address;
};

void PrintTo(const ReturnedMessage& message, std::ostream* out)
{
    *out << message.file;
}

const ReturnedMessage kReturnedMessages[] = {
    // Delivery status notifications, read from their machine-readable part.
    {"postfix_user_unknown.eml", 1, "gone@example.org"},
    {"postfix_delayed.eml", 7, "slow@example.org"},
    {"exim_failed.eml", 1, "gone@example.org"},
    {"sendmail_failed.eml", 1, "left@example.org"},
    {"exchange_not_found.eml", 1, "moved@corp.example.net"},
    {"webmail_user_unknown.eml", 1, "lost@example.net"},
    {"webmail_blocked.eml", 5, "picky@example.net"},
    {"relayed_dsn.eml", 14, "far@legacy.example.org"},
    {"mdn_displayed.eml", 14, "reader@example.org"},
    // An abuse report names no recipient but carries the returned message's header.
    {"arf_abuse.eml", 15, "gina@example.net"},
    // Plain-text notices, read after the marker that precedes the address.
    {"exim_plain_quota.eml", 2, "full@example.org"},
    {"qmail_failure.eml", 1, "nobody@example.com"},
    {"virus_notice.eml", 10, "henry@example.org"},
    // Answers of people's mail programs: the sender is the address.
    {"out_of_office.eml", 6, "erik.lund@corp.example.net"},
    {"auto_replied.eml", 6, "dana@example.org"},
    {"challenge_response.eml", 12, "frank@example.net"},
    {"unsubscribe_request.eml", 9, "jack@example.net"},
    // A member's own mail that quotes a report is no returned mail.
    {"quoting_member.eml", 0, ""},
};

class ReturnedMessages : public testing::TestWithParam<ReturnedMessage>
{};

TEST_P(ReturnedMessages, GiveTheirKindAndTheFailedAddress)
{
    const mail::KitEmail email = Load(GetParam().file);
    BounceExaminer examiner;
    ASSERT_TRUE(examiner.ExamineEmail(&email));
    EXPECT_EQ(examiner.BounceType(), GetParam().type)
        << BounceExaminer::GetBounceTypeDescrip(examiner.BounceType()).toStdString();
    EXPECT_EQ(examiner.BounceAddress(), QLatin1String(GetParam().address));
    EXPECT_EQ(examiner.LastErrorText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Servers, ReturnedMessages, testing::ValuesIn(kReturnedMessages));

TEST(BounceExaminer, LeavesMailThatCannotBeReadAloneAndKeepsTheLastResults)
{
    BounceExaminer examiner;
    const mail::KitEmail bounce = Load("postfix_user_unknown.eml");
    ASSERT_TRUE(examiner.ExamineEmail(&bounce));

    mail::KitEmail unreadable;
    EXPECT_FALSE(unreadable.LoadEml(MessagePath("unparseable.eml")));
    mail::KitEmail hostile; // nested address groups, refused before the parser sees them
    EXPECT_FALSE(
        hostile.SetFromMimeText("From: a@example.org\nTo: " + QByteArray("g:").repeated(5000) + "\n\nx\n"));
    const mail::KitEmail* const unreadableOnes[] = {nullptr, &unreadable, &hostile};
    for (const mail::KitEmail* email : unreadableOnes) {
        EXPECT_FALSE(examiner.ExamineEmail(email));
        EXPECT_EQ(examiner.LastErrorText(), QLatin1String("Email is empty"));
        EXPECT_EQ(examiner.BounceType(), 1);
        EXPECT_EQ(examiner.BounceAddress(), QLatin1String("gone@example.org"));
        EXPECT_TRUE(examiner.BounceData().contains(QLatin1String("Action: failed")));
    }

    const mail::KitEmail member = Load("quoting_member.eml");
    ASSERT_TRUE(examiner.ExamineEmail(&member));
    EXPECT_EQ(examiner.BounceType(), 0);
    EXPECT_EQ(examiner.BounceAddress(), QString());
    EXPECT_EQ(examiner.LastErrorText(), QString());
}

TEST(BounceExaminer, DescribesEachKindAndNothingElse)
{
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(0), QLatin1String("Not a bounce."));
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(1), QLatin1String("Hard bounce"));
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(11), QLatin1String("Suspected bounce."));
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(14), QLatin1String("DSN relay success notification"));
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(15), QLatin1String("Abuse/fraud feedback report"));
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(16), QLatin1String("Undefined"));
    EXPECT_EQ(BounceExaminer::GetBounceTypeDescrip(-1), QLatin1String("Undefined"));
}

} // namespace
} // namespace calvetta::service
