// Returned mail: the classifier's kinds against the administrator's switches, the keyword detector over
// a bounce as a mail server writes one, the member action on either kind of list, and what becomes of
// a POP3 message that no rule took.
#include "mailbox_fixture.h"
#include "service/host/service_log.h"
#include "service/mailbox/returned_mail.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace calvetta::service {
namespace {

using storage::MemberStatus;
using testing::Backend;
using testing::MailboxWorld;
using testing::SimpleMessage;
using testing::U;

const QString kMember = U("gone@example.com");

// Every kind switch of the returned-mail settings set to the value.
void SetAllSwitches(ReturnedMailSettings& settings, const QString& value)
{
    for (QString* kind : {&settings.hardBounce, &settings.softBounce, &settings.generalBounce,
                          &settings.mailBlock, &settings.challenge, &settings.autoReply, &settings.transient})
        *kind = value;
}

// The keyword detector switched on with the patterns that the service has when nobody changed them.
void SwitchOnKeywordDetector(MailboxWorld& w)
{
    ReturnedMailSettings& settings = w.work().pass.settings.returned;
    settings = MailboxSettings::Load(w.data.Path(U("no-config9.brenik"))).returned;
    settings.filter = U("1");
}

// The classifier's answer for every message.
void Classify(MailboxWorld& w, int type, const QString& address)
{
    w.classifier.examines = true;
    w.classifier.type = type;
    w.classifier.address = address;
}

mail::KitEmail Email(const QByteArray& source)
{
    mail::KitEmail email;
    EXPECT_TRUE(email.SetFromMimeText(source));
    return email;
}

TEST(BouncePolicy, EachKindActsOnTheMemberOrIsLoggedOrIsNoReturnedMail)
{
    struct Kind
    {
        int type;
        const char* text; // nullptr: not returned mail
        bool memberAction;
    };
    const Kind kinds[] = {{1, "HARDBOUNCE", true}, {2, "SOFTBOUNCE", true}, {4, "GENERALBOUNCE", true},
                          {5, "MAILBLOCK", true},  {12, "CHALLENGE", true}, {6, "AUTOREPLY", false},
                          {7, "TRANSIENT", false}, {0, nullptr, false},     {3, nullptr, false},
                          {8, nullptr, false},     {11, nullptr, false},    {13, nullptr, false},
                          {14, nullptr, false},    {15, nullptr, false}};
    for (const Kind& kind : kinds) {
        MailboxWorld w;
        w.AddMember(kMember, MemberStatus::Active);
        SetAllSwitches(w.work().pass.settings.returned, U("1"));
        Classify(w, kind.type, kMember);

        EXPECT_EQ(ApplyBouncePolicy(w.work(), Email(SimpleMessage(U("x@example.net"), U("x")))),
                  kind.text != nullptr)
            << kind.type;
        EXPECT_EQ(w.MemberStatusOf(kMember), kind.memberAction ? 2 : 0) << kind.type;
        EXPECT_EQ(w.work().counters.returned, kind.memberAction ? 1 : 0) << kind.type;
        if (!kind.text) {
            EXPECT_TRUE(w.reporter.lines.isEmpty()) << kind.type;
            continue;
        }
        const QString line = kind.memberAction ? U("\"Jazz News\" In: Returned:%1 message detected USER=%2")
                                               : U("\"Jazz News\" In: Returned:%1 message detected EMAIL=%2");
        EXPECT_EQ(w.reporter.lines, QStringList{line.arg(U(kind.text), kMember)});
        EXPECT_EQ(w.reporter.syncLines, QStringList{U("L1|Returned:%1|%2| ").arg(U(kind.text), kMember)});
    }
}

TEST(BouncePolicy, TheClassifierIsAskedOnlyWhenSomeSwitchIsSet)
{
    MailboxWorld w;
    w.AddMember(kMember, MemberStatus::Active);
    Classify(w, 1, kMember);
    ReturnedMailSettings& settings = w.work().pass.settings.returned;
    const mail::KitEmail email = Email(SimpleMessage(U("x@example.net"), U("x")));

    EXPECT_FALSE(ApplyBouncePolicy(w.work(), email));
    EXPECT_EQ(w.classifier.examined, 0);

    // A switch of "0" is set, so the classifier runs, but only "1" acts.
    settings.transient = U("0");
    settings.hardBounce = U("0");
    EXPECT_FALSE(ApplyBouncePolicy(w.work(), email));
    EXPECT_EQ(w.classifier.examined, 1);

    // A message that the classifier cannot examine is no returned mail.
    settings.hardBounce = U("1");
    w.classifier.examines = false;
    EXPECT_FALSE(ApplyBouncePolicy(w.work(), email));
    EXPECT_EQ(w.MemberStatusOf(kMember), 0);
    EXPECT_TRUE(w.reporter.lines.isEmpty());
}

TEST(ReturnedMember, ARegularListMarksOrDeletesOnlyItsMembers)
{
    MailboxWorld w;
    w.AddMember(kMember, MemberStatus::Active);
    w.AddMember(U("other@example.com"), MemberStatus::Active);
    w.list().recipients = 2;

    EXPECT_TRUE(HandleReturnedMember(w.work(), U("  ") + kMember + U(" "), U("HARDBOUNCE")));
    EXPECT_EQ(w.MemberStatusOf(kMember), 2);
    EXPECT_EQ(w.list().recipients, 2);
    EXPECT_FALSE(HandleReturnedMember(w.work(), U("stranger@example.com"), U("HARDBOUNCE")));
    EXPECT_EQ(w.MemberStatusOf(U("stranger@example.com")), -1) << "a regular list never adds one";
    EXPECT_FALSE(HandleReturnedMember(w.work(), U("   "), U("HARDBOUNCE")));

    w.work().pass.settings.returned.remove = U("1");
    EXPECT_TRUE(HandleReturnedMember(w.work(), U("other@example.com"), kReturnedByFilter));
    EXPECT_EQ(w.MemberStatusOf(U("other@example.com")), -1);
    EXPECT_EQ(w.list().recipients, 1);
    EXPECT_FALSE(HandleReturnedMember(w.work(), U("other@example.com"), kReturnedByFilter));

    EXPECT_EQ(w.work().counters.returned, 2);
    EXPECT_EQ(w.reporter.lines,
              (QStringList{U("\"Jazz News\" In: Returned:HARDBOUNCE message detected USER=gone@example.com"),
                           U("\"Jazz News\" In: Returned:Filter message detected USER=other@example.com")}));
}

class LinkedList : public ::testing::TestWithParam<Backend>
{};
INSTANTIATE_TEST_SUITE_P(Backends, LinkedList, testing::kAllBackends, testing::BackendName);

TEST_P(LinkedList, RecordsEveryReturnedAddressWhetherOrNotItHadARow)
{
    MailboxWorld w(0, GetParam());
    w.list().ext.kind = 1;
    w.work().pass.settings.returned.remove = U("1"); // deletes on regular lists only
    w.AddMember(kMember, MemberStatus::Active);

    EXPECT_TRUE(HandleReturnedMember(w.work(), kMember, U("SOFTBOUNCE")));
    EXPECT_TRUE(HandleReturnedMember(w.work(), U("new@example.com"), U("SOFTBOUNCE")));
    EXPECT_EQ(w.MemberStatusOf(kMember), 2);
    EXPECT_EQ(w.MemberStatusOf(U("new@example.com")), 2);
    EXPECT_EQ(w.work().counters.returned, 2);
    EXPECT_EQ(w.reporter.lines.size(), 2);
}

TEST(ReturnedAddress, OneLineOfABounceGivesItsAddressOrNone)
{
    struct Case
    {
        const char* line;
        const char* address;
    };
    const Case cases[] = {
        {"<Gone@Example.com>: host mx.example.com[192.0.2.1] said: 550 5.1.1 User unknown",
         "gone@example.com"},
        {"Final-Recipient: rfc822; gone@example.com", "gone@example.com"},
        {"    (ultimately generated from gone@example.com)", "gone@example.com"},
        {"&lt;gone@example.com&gt;: mailbox unavailable", "gone@example.com"},
        {"'o'brien@example.ie' could not be reached", "o'brien@example.ie"},
        {"To=\"gone@example.com\"; delivery failed", "gone@example.com"},
        {"the mailbox gone@example.com's quota is full", "gone@example.com"},
        {"From: MAILER-DAEMON@mail.example.org", ""},
        {"Reported by von: postmaster@example.org", ""},
        {"Return-Path: <jazz@example.org>", ""},
        {"Message-ID: <123@mail.example.org>", ""},
        {"--boundary_of@example.org", ""},
        {"write to mailto:help@example.org", ""},
        {"no address on this line", ""},
        {"gone@localhost could not be reached", ""},
        {"gone@example.com\x01 control", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractReturnedAddress(U(c.line)), U(c.address)) << c.line;
    EXPECT_EQ(ExtractReturnedAddress(QString(240, QLatin1Char('a')) + U("@example.com")), QString())
        << "longer than the member table's column";
}

// A delayed and a failed recipient, as Postfix reports them.
const char kPostfixBounce[] = "This is the mail system at host mail.example.org.\r\n\r\n"
                              "I'm sorry to have to inform you that your message could not\r\n"
                              "be delivered to one or more recipients.\r\n\r\n"
                              "<gone@example.com>: host mx.example.com[192.0.2.1] said: 550 5.1.1\r\n"
                              "    <gone@example.com>: Recipient address rejected: User unknown\r\n\r\n"
                              "Final-Recipient: rfc822; gone@example.com\r\n"
                              "Original-Recipient: rfc822;o'brien@example.ie\r\n"
                              "Action: failed\r\n\r\n"
                              "From: Jazz <jazz@example.org>\r\nReply-To:\thelp@example.org\r\n"
                              "To: gone@example.com\r\nSender:\tjazz@example.org\r\n";

TEST(KeywordDetector, NeedsBothPatternsAndActsOnceOnEachMemberInTheBody)
{
    MailboxWorld w;
    w.AddMember(kMember, MemberStatus::Active);
    w.AddMember(U("o'brien@example.ie"), MemberStatus::Active);
    w.AddMember(U("brien@example.ie"), MemberStatus::Active);
    const QString body = U(kPostfixBounce);
    const QString from = U("MAILER-DAEMON@mail.example.org (Mail Delivery System)");
    const QString subject = U("Undelivered Mail Returned to Sender");

    EXPECT_FALSE(FilterReturnedMail(w.work(), body, subject, from)) << "the detector is off";
    SwitchOnKeywordDetector(w);
    EXPECT_FALSE(FilterReturnedMail(w.work(), body, U("Your mail"), from));
    EXPECT_FALSE(FilterReturnedMail(w.work(), body, subject, U("friend@example.net")));
    EXPECT_TRUE(w.reporter.lines.isEmpty());

    ASSERT_TRUE(FilterReturnedMail(w.work(), body, subject, from));
    EXPECT_EQ(w.MemberStatusOf(kMember), 2);
    EXPECT_EQ(w.MemberStatusOf(U("o'brien@example.ie")), 2);
    EXPECT_EQ(w.MemberStatusOf(U("brien@example.ie")), 0);
    EXPECT_EQ(w.reporter.lines,
              (QStringList{U("\"Jazz News\" In: Returned:Filter message detected USER=gone@example.com"),
                           U("\"Jazz News\" In: Returned:Filter message detected USER=o'brien@example.ie")}));

    // Patterns are trimmed and match anywhere, in any case; empty ones match nothing.
    MailboxWorld v;
    v.AddMember(kMember, MemberStatus::Active);
    ReturnedMailSettings& settings = v.work().pass.settings.returned;
    settings.filter = U("1");
    settings.from = {U(""), U("  daemon ")};
    settings.subject = {U(""), U("returned")};
    EXPECT_TRUE(FilterReturnedMail(v.work(), body, subject, from));
}

TEST(KeywordDetector, NoMemberInTheBodyIsNoReturnedMail)
{
    MailboxWorld w;
    SwitchOnKeywordDetector(w);
    EXPECT_FALSE(FilterReturnedMail(w.work(), U(kPostfixBounce), U("Undelivered Mail"), U("MAILER-DAEMON")));
    EXPECT_TRUE(w.reporter.lines.isEmpty());
}

// A list read over POP3 whose other mail is treated by `otherMail`, with a member whose mail bounces
// as a hard bounce when the classifier is asked.
struct Disposal : MailboxWorld
{
    Disposal(storage::OtherMail otherMail, const QByteArray& message)
        : mailbox(Mailbox(Transport::Pop3, {message}))
    {
        list().pop.otherMail = static_cast<std::int32_t>(otherMail);
        AddMember(kMember, MemberStatus::Active);
        work().pass.settings.returned.hardBounce = U("1");
    }
    bool Dispose(const QString& subject = U("Hello"), const QString& from = U("Ann <ann@example.net>"))
    {
        return DisposeMessage(work(), 0, subject, from);
    }

    testing::FakeMailbox& mailbox;
};

const QByteArray kOrdinary = SimpleMessage(U("Ann <ann@example.net>"), U("Hello"), U("A question."));

TEST(OtherMail, WithDetectionOffEveryMessageIsDeletedUnread)
{
    Disposal w(storage::OtherMail::Delete, kOrdinary);
    w.work().pass.settings.returned.detect = U("0");

    EXPECT_TRUE(w.Dispose());
    EXPECT_EQ(w.mailbox.fetches, 0);
    EXPECT_EQ(w.mailbox.finished, std::vector<int>{0});
    EXPECT_EQ(w.reporter.lines, QStringList{U("\"Jazz News\" 1 [Delete] Hello From: ann@example.net")});
    EXPECT_EQ(w.reporter.syncLines, QStringList{U("L1|Delete|ann@example.net|Hello")});
}

TEST(OtherMail, LeftOnTheServerUnlessItIsReturnedMail)
{
    Disposal ordinary(storage::OtherMail::Leave, kOrdinary);
    EXPECT_TRUE(ordinary.Dispose());
    EXPECT_TRUE(ordinary.mailbox.finished.empty());
    EXPECT_EQ(ordinary.reporter.lines,
              QStringList{U("\"Jazz News\" 1 [LMOS] Hello From: Ann <ann@example.net>")});

    Disposal bounce(storage::OtherMail::Leave,
                    SimpleMessage(U("MAILER-DAEMON@example.com"), U("Undelivered Mail")));
    Classify(bounce, 1, kMember);
    EXPECT_TRUE(bounce.Dispose(U("Undelivered Mail"), U("MAILER-DAEMON@example.com")));
    EXPECT_EQ(bounce.mailbox.finished, std::vector<int>{0});
    EXPECT_EQ(bounce.MemberStatusOf(kMember), 2);
    EXPECT_EQ(bounce.reporter.lines,
              QStringList{U("\"Jazz News\" In: Returned:HARDBOUNCE message detected USER=gone@example.com")});
}

TEST(OtherMail, ForwardedMailIsKeptInTheSpoolBeforeItLeavesTheMailbox)
{
    Disposal w(storage::OtherMail::ForwardThenDelete, kOrdinary);

    EXPECT_TRUE(w.Dispose());
    EXPECT_EQ(w.mailbox.finished, std::vector<int>{0});
    const QStringList spool = w.Spool("forward");
    ASSERT_EQ(spool.size(), 1);
    EXPECT_TRUE(QRegularExpression(U("^[0-9A-F]+\\.eml$")).match(spool[0]).hasMatch())
        << spool[0].toStdString();
    EXPECT_TRUE(testing::ReadBytes(w.data.Path(U("spool/") + spool[0])).contains("A question."));
    EXPECT_EQ(w.reporter.lines,
              QStringList{U("\"Jazz News\" 1 [Forward] Hello From: Ann <ann@example.net>")});
    EXPECT_EQ(w.reporter.syncLines, QStringList{U("L1|Forward|Ann <ann@example.net>|Hello")});
}

TEST(OtherMail, AMessageThatCannotBeForwardedStaysInTheMailbox)
{
    // The forward address is the list's own: forwarding would loop.
    Disposal loop(storage::OtherMail::ForwardThenDelete, kOrdinary);
    loop.list().main.adminAddress = loop.list().main.address;
    EXPECT_TRUE(loop.Dispose());
    const QString warning =
        U("\"Jazz News\" Warning: Forward disabled to avoid Mail-Loop! Please change the Forward-Address.");
    EXPECT_EQ(loop.reporter.lines, QStringList{warning});
    EXPECT_EQ(loop.reporter.lastError, warning);

    // Its copy cannot be kept: the spool folder is a file.
    Disposal full(storage::OtherMail::ForwardThenDelete, kOrdinary);
    QDir(full.data.Path(U("spool"))).removeRecursively();
    testing::WriteBytes(full.data.Path(U("spool")), "not a folder");
    EXPECT_TRUE(full.Dispose());
    ASSERT_EQ(full.reporter.lines.size(), 1);
    EXPECT_TRUE(full.reporter.lines[0].startsWith(U("\"Jazz News\" 1 Error: ")))
        << full.reporter.lines[0].toStdString();
    EXPECT_TRUE(full.reporter.syncLines.isEmpty());

    // It cannot be fetched at all: the position is counted from 0 in this line.
    Disposal lost(storage::OtherMail::ForwardThenDelete, kOrdinary);
    lost.mailbox.unfetchable = {0};
    EXPECT_FALSE(lost.Dispose());
    EXPECT_EQ(lost.reporter.lines, QStringList{U("\"Jazz News\" Error: Could not retrieve message 0")});
    EXPECT_EQ(lost.reporter.lastError, lost.reporter.lines.value(0));

    for (const Disposal* w : {&loop, &full, &lost})
        EXPECT_TRUE(w->mailbox.finished.empty());
}

TEST(OtherMail, ReturnedMailIsDeletedWithOnlyItsReturnedLines)
{
    for (const auto otherMail : {storage::OtherMail::ForwardThenDelete, storage::OtherMail::Delete}) {
        Disposal w(otherMail, SimpleMessage(U("MAILER-DAEMON@mail.example.org"),
                                            U("Undelivered Mail Returned to Sender"), U(kPostfixBounce)));
        SwitchOnKeywordDetector(w);
        EXPECT_TRUE(w.Dispose(U("Undelivered Mail Returned to Sender"), U("MAILER-DAEMON@mail.example.org")));
        EXPECT_EQ(w.mailbox.finished, std::vector<int>{0});
        EXPECT_EQ(w.reporter.lines,
                  QStringList{U("\"Jazz News\" In: Returned:Filter message detected USER=gone@example.com")});
        EXPECT_TRUE(w.Spool("forward").isEmpty());
    }
}

} // namespace
} // namespace calvetta::service
