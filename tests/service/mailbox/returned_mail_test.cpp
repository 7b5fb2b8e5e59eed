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
using testing::ListWorkFixture;
using testing::SimpleMessage;
using testing::SyncEntry;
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
void SwitchOnKeywordDetector(ListWorkFixture& f)
{
    f.pass.settings.returned = MailboxSettings::Load(f.data.Path(U("no-config9.brenik"))).returned;
    f.pass.settings.returned.filter = U("1");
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
        ListWorkFixture f;
        testing::AddMembers(f.connection(), {{kMember}});
        SetAllSwitches(f.pass.settings.returned, U("1"));
        f.classifier.type = kind.type;
        f.classifier.address = kMember;

        EXPECT_EQ(ApplyBouncePolicy(f.work, Email(SimpleMessage(U("x@example.net"), U("x")))),
                  kind.text != nullptr)
            << kind.type;
        EXPECT_EQ(f.MemberStatusOf(kMember), kind.memberAction ? 2 : 0) << kind.type;
        EXPECT_EQ(f.work.counters.returned, kind.memberAction ? 1 : 0) << kind.type;
        if (!kind.text) {
            EXPECT_TRUE(f.reporter.lines.isEmpty()) << kind.type;
            continue;
        }
        const QString line = kind.memberAction ? U("\"Jazz\" In: Returned:%1 message detected USER=%2")
                                               : U("\"Jazz\" In: Returned:%1 message detected EMAIL=%2");
        EXPECT_EQ(f.reporter.lines, QStringList{line.arg(U(kind.text), kMember)});
        EXPECT_EQ(f.reporter.sync,
                  (std::vector<SyncEntry>{{U("L1"), U("Returned:") + U(kind.text), kMember, U(" ")}}));
    }
}

TEST(BouncePolicy, TheClassifierIsAskedOnlyWhenSomeSwitchIsSet)
{
    ListWorkFixture f;
    testing::AddMembers(f.connection(), {{kMember}});
    f.classifier.type = 1;
    f.classifier.address = kMember;
    const mail::KitEmail email = Email(SimpleMessage(U("x@example.net"), U("x")));

    EXPECT_FALSE(ApplyBouncePolicy(f.work, email));
    EXPECT_EQ(f.classifier.examined, 0);

    // A switch of "0" is set, so the classifier runs, but only "1" acts.
    f.pass.settings.returned.transient = U("0");
    f.pass.settings.returned.hardBounce = U("0");
    EXPECT_FALSE(ApplyBouncePolicy(f.work, email));
    EXPECT_EQ(f.classifier.examined, 1);

    // A message that the classifier cannot examine is no returned mail.
    f.pass.settings.returned.hardBounce = U("1");
    f.classifier.examines = false;
    EXPECT_FALSE(ApplyBouncePolicy(f.work, email));
    EXPECT_EQ(f.MemberStatusOf(kMember), 0);
    EXPECT_TRUE(f.reporter.lines.isEmpty());
}

TEST(ReturnedMember, ARegularListMarksOrDeletesOnlyItsMembers)
{
    ListWorkFixture f;
    testing::AddMembers(f.connection(), {{kMember}, {U("other@example.com")}});
    f.list.recipients = 2;

    EXPECT_TRUE(HandleReturnedMember(f.work, U("  ") + kMember + U(" "), U("HARDBOUNCE")));
    EXPECT_EQ(f.MemberStatusOf(kMember), 2);
    EXPECT_EQ(f.list.recipients, 2);
    EXPECT_FALSE(HandleReturnedMember(f.work, U("stranger@example.com"), U("HARDBOUNCE")));
    EXPECT_EQ(f.MemberStatusOf(U("stranger@example.com")), -1) << "a regular list never adds one";
    EXPECT_FALSE(HandleReturnedMember(f.work, U("   "), U("HARDBOUNCE")));

    f.pass.settings.returned.remove = U("1");
    EXPECT_TRUE(HandleReturnedMember(f.work, U("other@example.com"), kReturnedByFilter));
    EXPECT_EQ(f.MemberStatusOf(U("other@example.com")), -1);
    EXPECT_EQ(f.list.recipients, 1);
    EXPECT_FALSE(HandleReturnedMember(f.work, U("other@example.com"), kReturnedByFilter));

    EXPECT_EQ(f.work.counters.returned, 2);
    EXPECT_EQ(f.reporter.lines,
              (QStringList{U("\"Jazz\" In: Returned:HARDBOUNCE message detected USER=gone@example.com"),
                           U("\"Jazz\" In: Returned:Filter message detected USER=other@example.com")}));
}

class LinkedList : public ::testing::TestWithParam<Backend>
{};
INSTANTIATE_TEST_SUITE_P(Backends, LinkedList, testing::kAllBackends, testing::BackendName);

TEST_P(LinkedList, RecordsEveryReturnedAddressWhetherOrNotItHadARow)
{
    ListWorkFixture f(GetParam());
    f.list.ext.kind = 1;
    f.pass.settings.returned.remove = U("1"); // deletes on regular lists only
    testing::AddMembers(f.connection(), {{kMember}});

    EXPECT_TRUE(HandleReturnedMember(f.work, kMember, U("SOFTBOUNCE")));
    EXPECT_TRUE(HandleReturnedMember(f.work, U("new@example.com"), U("SOFTBOUNCE")));
    EXPECT_EQ(f.MemberStatusOf(kMember), 2);
    EXPECT_EQ(f.MemberStatusOf(U("new@example.com")), 2);
    EXPECT_EQ(f.work.counters.returned, 2);
    EXPECT_EQ(f.reporter.lines.size(), 2);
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
    ListWorkFixture f;
    f.list.main.adminAddress = U("help@example.org");
    testing::AddMembers(f.connection(), {{kMember}, {U("o'brien@example.ie")}, {U("brien@example.ie")}});
    const QString body = U(kPostfixBounce);
    const QString from = U("MAILER-DAEMON@mail.example.org (Mail Delivery System)");
    const QString subject = U("Undelivered Mail Returned to Sender");

    EXPECT_FALSE(FilterReturnedMail(f.work, body, subject, from)) << "the detector is off";
    SwitchOnKeywordDetector(f);
    EXPECT_FALSE(FilterReturnedMail(f.work, body, U("Your mail"), from));
    EXPECT_FALSE(FilterReturnedMail(f.work, body, subject, U("friend@example.net")));
    EXPECT_TRUE(f.reporter.lines.isEmpty());

    ASSERT_TRUE(FilterReturnedMail(f.work, body, subject, from));
    EXPECT_EQ(f.MemberStatusOf(kMember), 2);
    EXPECT_EQ(f.MemberStatusOf(U("o'brien@example.ie")), 2);
    EXPECT_EQ(f.MemberStatusOf(U("brien@example.ie")), 0);
    EXPECT_EQ(f.reporter.lines,
              (QStringList{U("\"Jazz\" In: Returned:Filter message detected USER=gone@example.com"),
                           U("\"Jazz\" In: Returned:Filter message detected USER=o'brien@example.ie")}));

    // Patterns are trimmed and match anywhere, in any case; empty ones match nothing.
    ListWorkFixture g;
    testing::AddMembers(g.connection(), {{kMember}});
    g.pass.settings.returned.filter = U("1");
    g.pass.settings.returned.from = {U(""), U("  daemon ")};
    g.pass.settings.returned.subject = {U(""), U("returned")};
    EXPECT_TRUE(FilterReturnedMail(g.work, body, subject, from));
}

TEST(KeywordDetector, NoMemberInTheBodyIsNoReturnedMail)
{
    ListWorkFixture f;
    SwitchOnKeywordDetector(f);
    EXPECT_FALSE(FilterReturnedMail(f.work, U(kPostfixBounce), U("Undelivered Mail"), U("MAILER-DAEMON")));
    EXPECT_TRUE(f.reporter.lines.isEmpty());
}

// A list read over POP3 whose other mail is treated by `otherMail`, with a member whose mail bounces.
struct Disposal : ListWorkFixture
{
    explicit Disposal(storage::OtherMail otherMail)
    {
        list.pop.otherMail = static_cast<std::int32_t>(otherMail);
        list.main.adminAddress = U("help@example.org");
        testing::AddMembers(connection(), {{kMember}});
        pass.settings.returned.hardBounce = U("1");
        classifier.address = kMember;
    }
    bool Dispose(int position, const QString& subject = U("Hello"),
                 const QString& from = U("Ann <ann@example.net>"))
    {
        return DisposeMessage(work, position, subject, from);
    }
};

TEST(OtherMail, WithDetectionOffEveryMessageIsDeletedUnread)
{
    Disposal f(storage::OtherMail::Delete);
    f.pass.settings.returned.detect = U("0");
    f.mailbox.Add(SimpleMessage(U("ann@example.net"), U("Hello")));

    EXPECT_TRUE(f.Dispose(0));
    EXPECT_EQ(f.mailbox.fetches, 0);
    EXPECT_EQ(f.mailbox.finished, std::vector<int>{0});
    EXPECT_EQ(f.reporter.lines, QStringList{U("\"Jazz\" 1 [Delete] Hello From: ann@example.net")});
    EXPECT_EQ(f.reporter.sync,
              (std::vector<SyncEntry>{{U("L1"), U("Delete"), U("ann@example.net"), U("Hello")}}));
}

TEST(OtherMail, LeftOnTheServerUnlessItIsReturnedMail)
{
    Disposal f(storage::OtherMail::Leave);
    f.mailbox.Add(SimpleMessage(U("ann@example.net"), U("Hello")));
    f.mailbox.Add(SimpleMessage(U("MAILER-DAEMON@example.com"), U("Undelivered Mail")));

    EXPECT_TRUE(f.Dispose(0));
    f.classifier.type = 1;
    EXPECT_TRUE(f.Dispose(1, U("Undelivered Mail"), U("MAILER-DAEMON@example.com")));
    EXPECT_EQ(f.mailbox.finished, std::vector<int>{1});
    EXPECT_EQ(f.MemberStatusOf(kMember), 2);
    EXPECT_EQ(f.reporter.lines,
              (QStringList{U("\"Jazz\" 1 [LMOS] Hello From: Ann <ann@example.net>"),
                           U("\"Jazz\" In: Returned:HARDBOUNCE message detected USER=gone@example.com")}));
}

TEST(OtherMail, ForwardedMailIsKeptInTheSpoolBeforeItLeavesTheMailbox)
{
    Disposal f(storage::OtherMail::ForwardThenDelete);
    const QByteArray source = SimpleMessage(U("ann@example.net"), U("Hello"), U("A question."));
    f.mailbox.Add(source);

    EXPECT_TRUE(f.Dispose(0));
    EXPECT_EQ(f.mailbox.finished, std::vector<int>{0});
    const QStringList spool = f.Spool("forward");
    ASSERT_EQ(spool.size(), 1);
    EXPECT_TRUE(QRegularExpression(U("^[0-9A-F]+\\.eml$")).match(spool[0]).hasMatch())
        << spool[0].toStdString();
    EXPECT_TRUE(testing::ReadBytes(f.data.Path(U("spool/") + spool[0])).contains("A question."));
    EXPECT_EQ(f.reporter.lines, QStringList{U("\"Jazz\" 1 [Forward] Hello From: Ann <ann@example.net>")});
    EXPECT_EQ(f.reporter.sync,
              (std::vector<SyncEntry>{{U("L1"), U("Forward"), U("Ann <ann@example.net>"), U("Hello")}}));
}

TEST(OtherMail, AMessageThatCannotBeForwardedStaysInTheMailbox)
{
    // The forward address is the list's own: forwarding would loop.
    Disposal loop(storage::OtherMail::ForwardThenDelete);
    loop.list.main.adminAddress = loop.list.main.address;
    loop.mailbox.Add(SimpleMessage(U("ann@example.net"), U("Hello")));
    EXPECT_TRUE(loop.Dispose(0));
    const QString warning =
        U("\"Jazz\" Warning: Forward disabled to avoid Mail-Loop! Please change the Forward-Address.");
    EXPECT_EQ(loop.reporter.lines, QStringList{warning});
    EXPECT_EQ(loop.reporter.LastError(), warning);

    // Its copy cannot be kept: the spool folder is a file.
    Disposal full(storage::OtherMail::ForwardThenDelete);
    QDir(full.data.Path(U("spool"))).removeRecursively();
    testing::WriteBytes(full.data.Path(U("spool")), "not a folder");
    full.mailbox.Add(SimpleMessage(U("ann@example.net"), U("Hello")));
    EXPECT_TRUE(full.Dispose(0));
    EXPECT_EQ(full.reporter.lines.size(), 1);
    EXPECT_TRUE(full.reporter.lines.value(0).startsWith(U("\"Jazz\" 1 Error: ")))
        << full.reporter.lines.join(U("|")).toStdString();
    EXPECT_TRUE(full.reporter.sync.empty());

    // It cannot be fetched at all: the position is counted from 0 in this line.
    Disposal lost(storage::OtherMail::ForwardThenDelete);
    lost.mailbox.Add(SimpleMessage(U("ann@example.net"), U("Hello")));
    lost.mailbox.unfetchable = {0};
    EXPECT_FALSE(lost.Dispose(0));
    EXPECT_EQ(lost.reporter.lines, QStringList{U("\"Jazz\" Error: Could not retrieve message 0")});
    EXPECT_EQ(lost.reporter.LastError(), lost.reporter.lines.value(0));

    for (const Disposal* f : {&loop, &full, &lost})
        EXPECT_TRUE(f->mailbox.finished.empty());
}

TEST(OtherMail, ReturnedMailIsDeletedWithOnlyItsReturnedLines)
{
    for (const auto otherMail : {storage::OtherMail::ForwardThenDelete, storage::OtherMail::Delete}) {
        Disposal f(otherMail);
        SwitchOnKeywordDetector(f);
        f.mailbox.Add(SimpleMessage(U("MAILER-DAEMON@mail.example.org"),
                                    U("Undelivered Mail Returned to Sender"), U(kPostfixBounce)));
        EXPECT_TRUE(
            f.Dispose(0, U("Undelivered Mail Returned to Sender"), U("MAILER-DAEMON@mail.example.org")));
        EXPECT_EQ(f.mailbox.finished, std::vector<int>{0});
        EXPECT_EQ(f.reporter.lines,
                  QStringList{U("\"Jazz\" In: Returned:Filter message detected USER=gone@example.com")});
        EXPECT_TRUE(f.Spool("forward").isEmpty());
    }
}

} // namespace
} // namespace calvetta::service
