// Subscribe and remove requests as the rules hand them over: the address and the custom fields read
// from a web form's mail or a plain request, the member stored, the logs written; over either transport
// and on either database.
#include "mailbox_fixture.h"
#include "platform/clock.h"
#include "service/mailbox/requests.h"

#include <gtest/gtest.h>

#include <QDirIterator>

namespace calvetta::service {
namespace {

using storage::MemberStatus;
using testing::Backend;
using testing::MailboxWorld;
using testing::U;

const QString kSender = U("sender@example.net");

QByteArray Request(const QString& subject, const QString& body = {})
{
    return testing::SimpleMessage(kSender, subject, body);
}

QByteArray HtmlForm(const QString& rows)
{
    return QStringLiteral(
               "From: Web Form <form@example.net>\r\nTo: jazz@example.org\r\nSubject: subscribe\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
               "<html><body><table>%1</table></body></html>\r\n")
        .arg(rows)
        .toUtf8();
}

QString Row(const char* label, const QString& value)
{
    return U("<tr><td>%1</td><td>%2</td></tr>").arg(U(label), value);
}

const QString kMembers = QStringLiteral("TAVO_L1"); // MailboxList's table

// The member's row, read back as another program would.
storage::MemberRow ReadMember(db::Connection& connection, const QString& address)
{
    storage::Database members(connection);
    EXPECT_TRUE(members.FindMember(kMembers, address)) << address.toStdString();
    return static_cast<const storage::MemberRow&>(members);
}

void SetFields(db::Connection& connection, const QString& address, const QStringList& fields)
{
    storage::Database member(connection);
    ASSERT_TRUE(member.FindMember(kMembers, address));
    member.Edit();
    for (qsizetype i = 0; i < fields.size(); ++i)
        member.CustomField(static_cast<int>(i)) = fields[i];
    member.Update();
}

class Subscription : public ::testing::TestWithParam<Backend>
{};
INSTANTIATE_TEST_SUITE_P(Backends, Subscription, testing::kAllBackends, testing::BackendName);

TEST_P(Subscription, AFormAddsItsSubscriberWithTheFieldsItFilledIn)
{
    MailboxWorld w(0, GetParam());
    w.Mailbox(Transport::Pop3, {HtmlForm(Row("EMAIL:", U("Ann.Lee@Example.COM")) +
                                         Row("first :", U("  Ann  ")) + Row("CITY=", U("Bern")))});
    w.list().recipients = 7;
    QString address = kSender;

    ASSERT_TRUE(ProcessFormSubscription(w.work(), 0, address, MemberStatus::Active));
    EXPECT_EQ(address, U("ann.lee@example.com"));
    const storage::MemberRow member = ReadMember(w.connection(), address);
    EXPECT_EQ(member.TAVO_STATUS, 0);
    EXPECT_EQ(member.TAVO_RCVD, 0);
    EXPECT_EQ(member.TAVO_F0, U("Ann"));
    EXPECT_EQ(member.TAVO_F1, U("Bern"));
    EXPECT_EQ(w.list().recipients, 8);
    EXPECT_EQ(w.reporter.syncLines, QStringList{U("L1|Subscribe|ann.lee@example.com| ")});
    EXPECT_EQ(w.reporter.lines, QStringList{U("\"Jazz News\" 1 [Subscribe] USER=ann.lee@example.com")});
}

TEST_P(Subscription, AnExistingMemberOfAnyStatusTakesTheNewStatusAndOnlyTheNewFields)
{
    MailboxWorld w(0, GetParam());
    w.AddMember(U("bob@example.com"), MemberStatus::Removed);
    SetFields(w.connection(), U("bob@example.com"), {U("Bob"), U("Rome")});
    w.list().recipients = 1;
    w.Mailbox(Transport::Pop3, {Request(U("subscribe"), U("City: Oslo"))});
    QString address = U("bob@example.com");

    ASSERT_TRUE(ProcessFormSubscription(w.work(), 0, address, MemberStatus::AwaitingConfirmation));
    const storage::MemberRow member = ReadMember(w.connection(), address);
    EXPECT_EQ(member.TAVO_STATUS, 3);
    EXPECT_EQ(member.TAVO_F0, QString()) << "a field that the new form leaves out is cleared";
    EXPECT_EQ(member.TAVO_F1, U("Oslo"));
    EXPECT_EQ(w.list().recipients, 1);
    EXPECT_EQ(w.reporter.syncLines, QStringList{U("L1|UpdSubPending|bob@example.com| ")});
    EXPECT_EQ(w.reporter.lines,
              QStringList{U("\"Jazz News\" 1 Subscribe (Update) 1st (double opt-in) USER=bob@example.com")});
}

TEST(Subscription, WithoutAnAddressLineTheSenderSubscribes)
{
    for (const char* body : {"Please add me.", "EMAIL: nobody at all\r\nEMAIL = not-an-address@"}) {
        MailboxWorld w;
        w.Mailbox(Transport::Pop3, {Request(U("subscribe"), U(body))});
        QString address = U("\"Sender\" <Sender@Example.NET>");
        EXPECT_TRUE(ProcessFormSubscription(w.work(), 0, address, MemberStatus::Active)) << body;
        EXPECT_EQ(address, kSender);
        EXPECT_EQ(w.MemberStatusOf(kSender), 0);
    }
}

TEST(Subscription, TheFirstAddressLineThatHoldsAnAddressWinsAndKeysMayVary)
{
    MailboxWorld w;
    const QString body =
        U("email: no address here\r\n  \tEMAIL =\t<o'brien@example.ie>\r\nEMAIL: other@example.com\r\n"
          "My EMAIL: third@example.com\r\nFIRST=") +
        QString(300, QLatin1Char('x'));
    w.Mailbox(Transport::Pop3, {Request(U("subscribe"), body)});
    QString address = kSender;

    ASSERT_TRUE(ProcessFormSubscription(w.work(), 0, address, MemberStatus::Active));
    EXPECT_EQ(address, U("o'brien@example.ie"));
    EXPECT_EQ(ReadMember(w.connection(), address).TAVO_F0, QString(250, QLatin1Char('x')));
    EXPECT_EQ(w.MemberStatusOf(U("brien@example.ie")), -1);
}

TEST(Subscription, ABlacklistedSubscriberIsRefusedWithoutTouchingTheTable)
{
    MailboxWorld w;
    w.work().pass.blacklist.SetEntries({U("spam.example")});
    w.Mailbox(Transport::Pop3, {Request(U("subscribe"), U("EMAIL: eve@spam.example.org"))});
    QString address = kSender;

    EXPECT_FALSE(ProcessFormSubscription(w.work(), 0, address, MemberStatus::Active));
    EXPECT_EQ(address, U("eve@spam.example.org"));
    EXPECT_EQ(w.MemberStatusOf(address), -1);
    EXPECT_EQ(w.reporter.lines, QStringList{U("\"Jazz News\" [Blacklisted] Blocked: eve@spam.example.org")});
}

TEST(Subscription, AMemberThatCannotBeStoredGetsAnErrorResponse)
{
    MailboxWorld w;
    w.list().memberTable = U("TAVO_MISSING");
    w.Mailbox(Transport::Pop3, {Request(U("subscribe"))});
    QString address = kSender;

    EXPECT_FALSE(ProcessFormSubscription(w.work(), 0, address, MemberStatus::Active));
    EXPECT_EQ(w.Spool("error"), QStringList{kSender});
    EXPECT_EQ(w.reporter.lines,
              QStringList{U("\"Jazz News\" Error: Update database USER=sender@example.net")});
    EXPECT_TRUE(w.reporter.syncLines.isEmpty());
}

TEST(Subscription, ImapClaimsTheMessageBeforeReadingIt)
{
    MailboxWorld moved;
    QString address = kSender;
    testing::FakeMailbox& inbox =
        moved.Mailbox(Transport::Imap, {Request(U("subscribe"), U("EMAIL: ann@example.com"))});
    EXPECT_TRUE(ProcessFormSubscription(moved.work(), 0, address, MemberStatus::Active));
    EXPECT_EQ(moved.MemberStatusOf(U("ann@example.com")), 0);
    EXPECT_EQ(inbox.claimed, std::set<int>{0});
    EXPECT_TRUE(inbox.moved.empty()) << "the rules finish it once the request is stored";

    // A claim that fails leaves the request in the inbox for the next pass, and changes nothing.
    MailboxWorld stuck;
    stuck.Mailbox(Transport::Imap, {Request(U("subscribe"), U("EMAIL: ann@example.com"))}).moveFails = true;
    address = kSender;
    EXPECT_FALSE(ProcessFormSubscription(stuck.work(), 0, address, MemberStatus::Active));
    EXPECT_EQ(address, kSender);
    EXPECT_EQ(stuck.MemberStatusOf(U("ann@example.com")), -1);
    EXPECT_TRUE(stuck.reporter.lines.isEmpty());
}

TEST(RemoveRequest, TheBodyMayNameAnotherAddressThanTheSender)
{
    struct Case
    {
        const char* body;
        const char* address;
    };
    const Case cases[] = {
        {"EMAIL: Member@Example.com", "member@example.com"},
        {"Thanks\r\n\tEmail :  <member@example.com>  \r\nEMAIL: later@example.com", "member@example.com"},
        {"<html><body><p>EMAIL= member@example.com</p></body></html>", "member@example.com"},
        {"Please take me off.", "sender@example.net"},
    };
    for (const Transport transport : {Transport::Pop3, Transport::Imap}) {
        for (const Case& c : cases) {
            MailboxWorld w;
            testing::FakeMailbox& mailbox = w.Mailbox(transport, {Request(U("unsubscribe"), U(c.body))});
            QString address = kSender;
            EXPECT_TRUE(ReadFormAddress(w.work(), 0, address)) << c.body;
            EXPECT_EQ(address, U(c.address)) << c.body;
            EXPECT_EQ(mailbox.claimed.size(), transport == Transport::Imap ? 1u : 0u);
        }
    }
}

TEST(RemoveRequest, AMessageThatCannotBeFetchedLeavesTheAddressAlone)
{
    MailboxWorld w;
    w.Mailbox(Transport::Pop3, {Request(U("unsubscribe"), U("EMAIL: member@example.com"))}).unfetchable = {0};
    QString address = kSender;
    EXPECT_FALSE(ReadFormAddress(w.work(), 0, address));
    EXPECT_EQ(address, kSender);
    QString subscriber = kSender;
    EXPECT_FALSE(ProcessFormSubscription(w.work(), 0, subscriber, MemberStatus::Active));
    EXPECT_TRUE(w.reporter.lines.isEmpty());
}

// The archive's files, relative to the data folder.
QStringList ArchiveFiles(const MailboxWorld& w)
{
    QStringList files;
    const QDir data(w.data.Path());
    for (QDirIterator it(w.data.Path(U("archive")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << data.relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(Archive, EverySubscribeMessageKeepsAFileOfItsOwnThatTheAddressCannotSteer)
{
    service::MailboxSettings settings;
    settings.archive = 1;
    MailboxWorld w(0, Backend::Embedded, settings);
    const Clock::Override at(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 1)));
    const QByteArray source = Request(U("subscribe"), U("EMAIL: ann@example.com"));
    w.Mailbox(Transport::Pop3, {source});
    for (int i = 0; i < 2; ++i) {
        QString address = kSender;
        ProcessFormSubscription(w.work(), 0, address, MemberStatus::Active);
    }
    const auto archive = [&](const QString& address) {
        mail::KitEmail email;
        email.SetFromMimeText(source);
        EXPECT_TRUE(ArchiveMessageSource(w.work(), email, address)) << address.toStdString();
    };
    archive(U("../../../../x/evil@example.com"));
    archive(U("a\r\nb/..\\c@example.com"));

    // Nothing but the characters of an ordinary address, and never two dots in a row.
    EXPECT_EQ(ArchiveFiles(w),
              (QStringList{U("archive/2024/03/L1/05-090701-.__.__.__.__x_evil@example.com.eml"),
                           U("archive/2024/03/L1/05-090701-a__b_.__c@example.com.eml"),
                           U("archive/2024/03/L1/05-090701-sender@example.net-2.eml"),
                           U("archive/2024/03/L1/05-090701-sender@example.net.eml")}));
    EXPECT_EQ(testing::ReadBytes(w.data.Path(U("archive/2024/03/L1/05-090701-a__b_.__c@example.com.eml"))),
              source);
}

} // namespace
} // namespace calvetta::service
