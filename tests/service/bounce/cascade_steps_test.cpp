// The steps of the check cascade that the server-shaped messages do not all reach: the fixed subject
// forms, the address clean-up, the fallbacks after the cascade, the order of the sender and subject
// walks, and the checks that compare with outside parties' values. Each case is a small message.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_examiner.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

struct Case
{
    const char* name;
    QByteArray source;
    int type;
    const char* address;
};

void PrintTo(const Case& message, std::ostream* out)
{
    *out << message.name;
}

QByteArray Plain(const QByteArray& from, const QByteArray& subject, const QByteArray& body,
                 const QByteArray& extraHeaders = {})
{
    return "From: " + from + "\nTo: news@list.example.com\nSubject: " + subject + "\n" + extraHeaders +
           "Content-Type: text/plain; charset=utf-8\n\n" + body;
}

// A delivery report with a text part and, when given, a delivery-status part.
QByteArray Report(const QByteArray& text, const QByteArray& status, const QByteArray& extraHeaders = {})
{
    QByteArray source = "From: relay@mx.example.net\nTo: news@list.example.com\nSubject: Report\n" +
                        extraHeaders +
                        "Content-Type: multipart/report; report-type=delivery-status; boundary=b\n\n"
                        "--b\nContent-Type: text/plain\n\n" +
                        text + "\n";
    if (!status.isEmpty())
        source += "--b\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.example.net\n\n" +
                  status + "\n";
    return source + "--b--\n";
}

// A notice with the returned message attached.
QByteArray WithAttached(const QByteArray& subject, const QByteArray& text, const QByteArray& to)
{
    return "From: gateway@mx.example.net\nTo: news@list.example.com\nSubject: " + subject +
           "\nContent-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\n" + text +
           "\n--m\nContent-Type: message/rfc822\n\nFrom: news@list.example.com\nTo: " + to +
           "\nSubject: June letter\n\nHello!\n--m--\n";
}

const QByteArray kMember = "ivy@example.org";
const QByteArray kDaemon = "MAILER-DAEMON@mx.example.net";
const QByteArray kPadding = QByteArray("Lorem ipsum dolor sit amet, consectetur adipiscing. ").repeated(80);

const Case kCases[] = {
    // After the cascade: the texts that only an absence note has, the X-Autoreply-From of a suspect.
    {"OutOfTheOfficeInAMembersMail", Plain(kMember, "Hello", "Hi, I will be out of the office next week."), 6,
     "ivy@example.org"},
    {"SuspectWithAutoreplyFrom",
     Plain("desk@example.net", "Delivery Notification: June letter", "Thanks.",
           "X-Autoreply-From: desk@example.org\n"),
     6, "desk@example.org"},
    {"SuspectWithoutAnyAddress", Plain("desk@example.net", "Delivery Notification: June letter", "Thanks."),
     11, ""},
    // Fixed subject forms, and the clean-up of the address they carry.
    {"SubjectInBracketsAndUtf7", Plain(kDaemon, "Delivery failure (<gone+AEA-example.org>)", "x"), 1,
     "gone@example.org"},
    {"SubjectAddressLeadingAt", Plain(kDaemon, "Unable to deliver to @gone@example.org", "x"), 1,
     "gone@example.org"},
    {"SubjectMarkedBySpamFilter", Plain(kDaemon, "SPAM-LOW: Delivery failure (gone@example.org)", "x"), 1,
     "gone@example.org"},
    {"SubjectWithoutAddressTakesEnvelope",
     Plain(kDaemon, "Unable to deliver to someone", "x", "X-Env-Sender: env@example.org\n"), 1,
     "env@example.org"},
    {"StorageAddressDroppedForEnvelope",
     Plain(kDaemon, "Unable to deliver to " + QByteArray(300, 'v') + "vFileStorage@example.org", "x",
           "X-Env-Sender: env@example.org\n"),
     1, "env@example.org"},
    {"ReturnedMailUserUnknown", Plain(kDaemon, "Returned mail: User unknown: <gone@example.org>", "x"), 1,
     "gone@example.org"},
    {"InvalidAddressWithItsHeader",
     Plain(kMember, "Invalid E-Mail Address", "x", "Original-Recipient: rfc822;gone@example.org\n"), 1,
     "gone@example.org"},
    {"InvalidAddressWithoutItsHeader", Plain(kMember, "Invalid E-Mail Address", "x"), 11, ""},
    {"WhiteListConfirmation",
     Plain(kMember, "Please read: confirmation needed", "x", "X-WhiteList-Confirmation: 1\n"), 12,
     "ivy@example.org"},
    // The rules of the last resort; "NDN:" counts only in capitals.
    {"NdnInCapitals", Plain(kMember, "NDN: June letter", "x"), 1, ""},
    {"NdnInSmallLetters", Plain(kMember, "ndn: June letter", "x"), 11, ""},
    // Markers: the address after them, written in several ways.
    {"AddressWithAtAndDotWords",
     Plain(kDaemon, "Mail delivery failed",
           "The following address(es) failed:\n\n  gone[AT]example[DOT]org\n"),
     1, "gone@example.org"},
    {"AddressWrittenTwice",
     Plain(kDaemon, "Mail delivery failed",
           "The following address(es) failed:\n  gone@example.orggone@example.org\n"),
     1, "gone@example.org"},
    {"AddressAfterQuotedName",
     Plain(kDaemon, "Mail delivery failed",
           "The following address(es) failed:\n  \"Gone Away\" <gone@example.org>; (no mailbox)\n"),
     1, "gone@example.org"},
    {"TwoStepMarkerSoughtAfterItsContext",
     Plain(kDaemon, "Mail delivery failed",
           "550 5.1.1 <early@example.org> was refused earlier.\n"
           "The MTS-ID of the original message is 42\n550 5.1.1 <gone@example.org>... no mailbox\n"),
     1, "gone@example.org"},
    {"PostmasterPassedOverForTheNextMarker",
     Plain(kDaemon, "Mail delivery failed",
           "Delivery to the following recipients failed.\n  postmaster@example.org\n"
           "The following address(es) failed:\n  gone@example.org\n"),
     1, "gone@example.org"},
    {"FullMailboxBesideAMarker",
     Plain(kDaemon, "Mail delivery failed",
           "The following address(es) failed:\n  full@example.org\nMailbox full\n"),
     2, "full@example.org"},
    {"TemporaryProblemBesideAMarker",
     Plain(kDaemon, "Mail delivery failed",
           "The following address(es) failed:\n  busy@example.org\n451 temporary local problem\n"),
     2, "busy@example.org"},
    // No such user: the word with an '@' of a short notice only.
    {"NoSuchUserShortNotice",
     Plain(kDaemon, "failure notice", "Sorry, <gone@example.org> - no such user here."), 1,
     "gone@example.org"},
    {"NoSuchUserLongNotice",
     Plain("daemon@mx.example.net", "failure notice",
           "Sorry, gone@example.org - no such user here.\n" + kPadding),
     11, ""},
    // The attached returned message names the address.
    {"AttachedMessageDelayed",
     WithAttached("Delayed Mail (still being retried)", "Not yet.", "carol@example.net"), 7,
     "carol@example.net"},
    {"AttachedMessageHard", WithAttached("Undeliverable: June letter", "It failed.", "carol@example.net"), 1,
     "carol@example.net"},
    // Reports: the report's fields, and what a report that says little comes to.
    {"GeneratedFromSkipsFinalRecipient",
     Report("gone@example.org (generated from alias@example.org)",
            "Final-Recipient: rfc822;gone@example.org\nOriginal-Rcpt-To: alias@example.org\nAction: failed"),
     1, "alias@example.org"},
    {"OtherFeedbackIsStatus", Report("A report.", "Feedback-Type: opt-out\nVersion: 1"), 7, ""},
    // A soft bounce without an address is the sender's.
    {"ReportWithoutStatusNamingFullMailbox", Report("The user's mailbox is full.", {}), 2,
     "relay@mx.example.net"},
    {"ReportWithoutStatus", Report("Something went wrong.", {}), 1, ""},
    {"ReportWithDsnContextLeftAsTheBodyCascadeSays",
     Report("Something went wrong.", {}, "X-DSNContext: 7ce717b1 - 1196 - 00000002 - 00000000\n"), 0, ""},
    // Headers of automatic answers, and forwarded mail that quotes a report.
    {"AutoSubmittedOfAnyValue", Plain(kMember, "Re: June letter", "Thanks", "Auto-Submitted: no\n"), 6,
     "ivy@example.org"},
    {"ForwardedReportIsAMembersMail",
     Plain(kMember, "Fwd: Undeliverable: June letter",
           "The following address(es) failed:\n  gone@example.org\n"),
     0, ""},
    // A postmaster's invoice is ordinary mail; any other mail of a postmaster is taken by the rules.
    {"InvoiceFromPostmaster", Plain("POSTMASTER@shop.example", "Your INVOICE 42", "Amount due."), 0, ""},
    {"OrderFromPostmaster", Plain("POSTMASTER@shop.example", "Your order 42", "Amount due."), 1, ""},
};

class CascadeSteps : public testing::TestWithParam<Case>
{};

TEST_P(CascadeSteps, GiveTheirKindAndAddress)
{
    mail::KitEmail email;
    ASSERT_TRUE(email.SetFromMimeText(GetParam().source));
    BounceExaminer examiner;
    ASSERT_TRUE(examiner.ExamineEmail(&email));
    EXPECT_EQ(examiner.BounceType(), GetParam().type)
        << BounceExaminer::GetBounceTypeDescrip(examiner.BounceType()).toStdString();
    EXPECT_EQ(examiner.BounceAddress(), QLatin1String(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(Messages, CascadeSteps, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The checks that compare with outside parties' values stand in their places and take the mail of
// those parties once they are given values; without them the same mail goes on to the later checks.
TEST(CascadeSteps, KnowOutsidePartiesOnlyByTheValuesHandedIn)
{
    bounce::OutsideParties outside;
    outside.webmailDaemon = "mailer-daemon@webmail.example";
    outside.webmailDomain = "webmail.example";
    outside.challengeLabel = "challenge-example";
    outside.challengeNoReply = "noreply@challenge-example.net";
    outside.challengeWebHost = "verify.example.net";
    outside.autoResponders = {"responder@provider.example"};

    const struct
    {
        const char* name;
        QByteArray source;
        int type;
        const char* address;
        int typeWithoutValues;
    } cases[] = {
        {"webmail daemon's bare name",
         Plain("MAILER-DAEMON@webmail.example", "Hello", "No such mailbox:\n gone\n"), 1,
         "gone@webmail.example", 1},
        {"webmail daemon refusing the sender",
         Plain("mailer-daemon@webmail.example", "Hello", "Sender blocked using a list. Mailbox:\ngone"), 5,
         "gone@webmail.example", 1},
        {"challenge service naming the member",
         Plain("\"gina@example.net\" <verify@challenge-example.net>", "Hello", "Please confirm."), 12,
         "gina@example.net", 0},
        {"challenge service verification",
         Plain("Verify <verify@challenge-example.net>", "Re: Hello (verification)", "Please confirm.",
               "Errors-to: <NoReply@challenge-example.net>\n"),
         12, "", 11},
        {"challenge service notice",
         Plain("Verify <verify@challenge-example.net>", "Re: Hello", "Please confirm.",
               "Errors-to: <noreply@challenge-example.net>\n"),
         6, "verify@challenge-example.net", 0},
        {"challenge link in the body",
         Plain(kMember, "Re: Hello", "Confirm at https://VERIFY.example.net/x?id=1"), 12,
         "news@list.example.com", 0},
        {"provider's auto-responder",
         Plain("responder@provider.example", "Delivery Notification: June letter", "x"), 6,
         "responder@provider.example", 11},
    };
    for (const auto& message : cases) {
        SCOPED_TRACE(message.name);
        mail::KitEmail email;
        ASSERT_TRUE(email.SetFromMimeText(message.source));
        BounceExaminer withValues(outside);
        ASSERT_TRUE(withValues.ExamineEmail(&email));
        EXPECT_EQ(withValues.BounceType(), message.type);
        EXPECT_EQ(withValues.BounceAddress(), QLatin1String(message.address));
        BounceExaminer withoutValues;
        ASSERT_TRUE(withoutValues.ExamineEmail(&email));
        EXPECT_EQ(withoutValues.BounceType(), message.typeWithoutValues);
    }
}

} // namespace
} // namespace calvetta::service
