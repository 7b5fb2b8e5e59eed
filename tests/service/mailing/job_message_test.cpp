// A mailing's message for each of its recipients. Every case is read back by an independent parser
// (Python's email package) in the form in which it leaves, and must come without a defect and with the
// recipient's values in the right places; and the prepared way of filling in must give the very bytes of
// filling in the whole body anew.
#include "mail/compose/message_mime.h"
#include "mail/compose/mime_builder.h"
#include "mail/kit/standard_mail.h"
#include "platform/clock.h"
#include "service/mailing/job_message.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "support/python_mail_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRandomGenerator>

namespace calvetta::service {
namespace {

using testing::ReadMessage;
using testing::ReadWithPython;
using testing::TempFolder;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray CrLf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

storage::CListRecord MemberList()
{
    storage::CListRecord list;
    list.main.identifier = U("L1");
    list.main.name = U("Café Jazz");
    list.main.friendlyName = U("Jazz Club");
    list.main.address = U("jazz@example.org");
    list.main.adminAddress = U("help@example.org");
    list.subscribeKeyword = U("join");
    list.removeKeyword = U("leave");
    list.ext.fieldCount = 2;
    list.ext.fieldNames = QStringList{U("First"), U("Last")};
    return list;
}

// The mailing as the editor hands it over: the message file composed for the placeholder address.
QByteArray ComposedMailing(storage::CTmsgMessage message, const storage::CListRecord& list)
{
    TempFolder folder;
    const QString path = folder.Path(U("mailing.eml"));
    EXPECT_TRUE(mail::ComposeMimeFile(message, list, U("[EMAIL]"), path));
    return testing::ReadBytes(path);
}

storage::CTmsgMessage Draft(const char* text, const char* html)
{
    storage::CTmsgMessage message;
    message.m_strSubject = U("Hello [First]");
    message.m_strToForm = U("\"[First] [Last]\" <[EMAIL]>");
    message.m_strText = U(text);
    message.m_strHtml = U(html);
    return message;
}

// One identifier for every call, so that two ways of filling in can be compared.
JobEnvironment FixedIds(const char* messageIdSetting = "example.org")
{
    return {U(messageIdSetting), [] { return U("RID"); }};
}

JobEnvironment CountedIds()
{
    return {U("none"), [counter = 0]() mutable { return QStringLiteral("RID%1").arg(++counter); }};
}

JobMessage Prepare(const QByteArray& mailing, const storage::CListRecord& list,
                   const char* subject = "Hello [First] from ##LISTNAME##",
                   const char* toForm = "\"[First] [Last]\" <[EMAIL]>",
                   JobEnvironment environment = FixedIds())
{
    return JobMessage(ParseMailingFile(mailing), {U(subject), U(toForm)}, list, std::move(environment));
}

QString DecodedText(const ReadMessage& read, const char* type)
{
    const testing::ReadPart* part = read.Find(U(type));
    return part ? QString::fromUtf8(part->content) : QString();
}

struct JobCase
{
    const char* name;
    std::function<QByteArray(const storage::CListRecord&)> mailing;
    JobRecipient recipient;
    const char* structure;
    const char* toName;
    std::vector<std::pair<const char*, const char*>> expected; // part type, text it must hold
};

QByteArray PdfOf(int size)
{
    QRandomGenerator random(7);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

std::vector<JobCase> JobCases()
{
    const JobRecipient ann{U("ann@example.com"), {U("Ann"), U("Lee")}};
    return {
        {"TextOnly",
         [](const storage::CListRecord& list) {
             return ComposedMailing(Draft("Dear [First] [Last],\nyou are [EMAIL] on ##LIST##.", ""), list);
         },
         ann,
         "text/plain",
         "Ann Lee",
         {{"text/plain", "Dear Ann Lee,\r\nyou are ann@example.com on Café Jazz."}}},
        {"HtmlOnly",
         [](const storage::CListRecord& list) {
             return ComposedMailing(Draft("", "<html><body><p>Dear [First], ##RID##</p></body></html>"),
                                    list);
         },
         ann,
         "multipart/alternative(text/plain,text/html)",
         "Ann Lee",
         {{"text/html", "<p>Dear Ann, RID</p>"}, {"text/plain", "Dear Ann, RID"}}},
        {"TextAndHtml",
         [](const storage::CListRecord& list) {
             return ComposedMailing(
                 Draft("Write to ##SUPPORTEMAIL##, or send ##REMOVETAG## to ##LISTEMAIL##.",
                       "<html><body><p>Hi [Last] &lt;[Email]&gt;</p></body></html>"),
                 list);
         },
         ann,
         "multipart/alternative(text/plain,text/html)",
         "Ann Lee",
         {{"text/plain", "Write to help@example.org, or send leave to jazz@example.org."},
          {"text/html", "<p>Hi Lee &lt;ann@example.com&gt;</p>"}}},
        {"WithAnAttachment",
         [](const storage::CListRecord& list) {
             static TempFolder folder;
             const QString pdf = folder.Path(U("program.pdf"));
             testing::WriteBytes(pdf, PdfOf(50'000));
             storage::CTmsgMessage message = Draft("See the programme, [First].", "");
             message.AddAttachment(pdf, U("program.pdf"), U("50000"));
             return ComposedMailing(message, list);
         },
         ann,
         "multipart/mixed(text/plain,application/pdf)",
         "Ann Lee",
         {{"text/plain", "See the programme, Ann."}}},
        {"NonAsciiValuesAndNames",
         [](const storage::CListRecord& list) {
             return ComposedMailing(Draft("Grüße, [First] [Last]!", ""), list);
         },
         {U("zoe@example.com"), {U("Zoë"), U("Dvořák \"Z\"")}},
         "text/plain",
         "Zoë Dvořák Z",
         {{"text/plain", "Grüße, Zoë Dvořák \"Z\"!"}}},
        {"PlaceholderCutBySoftBreak",
         [](const storage::CListRecord&) {
             return CrLf("MIME-Version: 1.0\n"
                         "Content-Type: text/plain; charset=\"utf-8\"\n"
                         "Content-Transfer-Encoding: quoted-printable\n"
                         "\n"
                         "Hello [Fir=\n"
                         "st], Gr=C3=BC=C3=9Fe from ##LIST=\n"
                         "NAME##.\n");
         },
         ann,
         "text/plain",
         "Ann Lee",
         {{"text/plain", "Hello Ann, Grüße from Café Jazz."}}},
        {"LatinOnePartOfAClient",
         [](const storage::CListRecord&) {
             return CrLf("MIME-Version: 1.0\n"
                         "Content-Type: multipart/alternative; boundary=\"b1\"\n"
                         "\n"
                         "--b1\n"
                         "Content-Type: text/plain; charset=iso-8859-1\n"
                         "Content-Transfer-Encoding: 8bit\n"
                         "\n"
                         "Caf\xe9 for [First] on ##LISTNAME##\n"
                         "--b1\n"
                         "Content-Type: text/html; charset=\"utf-8\"\n"
                         "Content-Transfer-Encoding: base64\n"
                         "\n"
                         "PHA+R3LDvMOfZSwgW0ZpcnN0XTwvcD4=\n"
                         "--b1--\n");
         },
         ann,
         "multipart/alternative(text/plain,text/html)",
         "Ann Lee",
         {{"text/plain", "Café for Ann on Café Jazz"}, {"text/html", "<p>Grüße, Ann</p>"}}},
        {"EightBitPartWithoutACharset", // no byte is lost to a charset that cannot explain it
         [](const storage::CListRecord&) {
             return CrLf("MIME-Version: 1.0\n"
                         "Content-Type: text/plain\n"
                         "Content-Transfer-Encoding: 8bit\n"
                         "\n"
                         "Gr\xfc\xdf"
                         "e, [First]!\n");
         },
         ann,
         "text/plain",
         "Ann Lee",
         {{"text/plain", "Grüße, Ann!"}}},
        {"AddressWithAnEqualsSign",
         [](const storage::CListRecord& list) {
             return ComposedMailing(Draft("Your address: [EMAIL].", ""), list);
         },
         {U("pay=20ann@example.com"), {U("Ann=1"), U("")}},
         "text/plain",
         "Ann=1",
         {{"text/plain", "Your address: pay=20ann@example.com."}}},
    };
}

void PrintTo(const JobCase& c, std::ostream* out)
{
    *out << c.name;
}

class JobMessageCase : public ::testing::TestWithParam<JobCase>
{};

TEST_P(JobMessageCase, LeavesStandardWithTheRecipientsValuesInPlace)
{
    const JobCase& c = GetParam();
    const storage::CListRecord list = MemberList();
    const JobMessage job = Prepare(c.mailing(list), list);

    const QByteArray built = job.Build(c.recipient);
    const ReadMessage read = ReadWithPython(mail::MakeStandardMail(built));
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_EQ(read.structure, U(c.structure));
    EXPECT_EQ(read.headers[U("subject")].toString(),
              U("Hello %1 from Café Jazz").arg(c.recipient.values.value(0)));
    EXPECT_EQ(read.addresses[U("to")].toArray(),
              QJsonArray({QJsonArray({U(c.toName), c.recipient.address})}));
    EXPECT_EQ(read.addresses[U("from")].toArray(),
              QJsonArray({QJsonArray({U("Jazz Club"), U("jazz@example.org")})}));
    for (const auto& [type, text] : c.expected)
        EXPECT_TRUE(DecodedText(read, type).contains(U(text)))
            << type << ": " << DecodedText(read, type).toStdString();
    for (const testing::ReadPart& part : read.parts) {
        if (part.contentType.startsWith(U("text/"))) {
            EXPECT_FALSE(QString::fromUtf8(part.content).contains(U("[First]")))
                << part.contentType.toStdString();
        }
    }

    // The parts that the mailing brought stay as they were: a file comes out byte for byte.
    if (const testing::ReadPart* pdf = read.Find(U("application/pdf"))) {
        EXPECT_EQ(pdf->content, PdfOf(50'000));
    }
    EXPECT_EQ(built.mid(built.indexOf("\r\n\r\n") + 4), job.PersonalizeWholeBody(c.recipient));
}

INSTANTIATE_TEST_SUITE_P(Mailings, JobMessageCase, ::testing::ValuesIn(JobCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MailingFile, KeepsExactlyTheMimeFieldsWholeAndEveryByteOfTheBody)
{
    const QByteArray file = CrLf("From: \"Client\" <client@example.com>\n"
                                 "Subject: password secret; charset and boundary=x for everyone\n"
                                 "X-Signature: Content-Free mime-types\n"
                                 "\tcharset=continued\n"
                                 "List-Unsubscribe: <mailto:jazz@example.org>\n"
                                 "MIME-Version: 1.0\n"
                                 "Content-Type: multipart/mixed;\n"
                                 "\tboundary=\"b1\"\n"
                                 "content-transfer-encoding: 7bit  \n"
                                 "   \n"
                                 "--b1\n"
                                 "-- \n"
                                 "\xff end \n"
                                 "--b1--")
                                .replace("--b1--", "--b1--\r"); // a stray CR in the last line is kept too
    const MailingMessage message = ParseMailingFile(file);
    EXPECT_TRUE(message.unsubscribe);
    EXPECT_EQ(message.mimeHeader, CrLf("MIME-Version: 1.0\n"
                                       "Content-Type: multipart/mixed;\n"
                                       "\tboundary=\"b1\"\n"
                                       "content-transfer-encoding: 7bit  \n"));
    EXPECT_EQ(message.body, CrLf("--b1\n-- \n\xff end \n--b1--\r\n"));

    // The line after the last line end is the body's last, an empty one when the file ends with one.
    EXPECT_EQ(ParseMailingFile("Content-Type: text/plain\n\nHello\n").body, "Hello\r\n\r\n");
    // A stray line without a name ends the MIME field before it; any line may name List-Unsubscribe.
    const MailingMessage stray =
        ParseMailingFile("Content-Type: text/plain\nstray words\nX-List-Unsubscribe: <x>\n\nHi");
    EXPECT_EQ(stray.mimeHeader, "Content-Type: text/plain\r\n");
    EXPECT_TRUE(stray.unsubscribe);

    // Without an empty line the file is header throughout.
    const MailingMessage headerOnly = ParseMailingFile("Subject: x\nContent-Type: text/plain\n");
    EXPECT_FALSE(headerOnly.unsubscribe);
    EXPECT_EQ(headerOnly.mimeHeader, "Content-Type: text/plain\r\n");
    EXPECT_EQ(headerOnly.body, "\r\n");
}

TEST(JobMessage, HeaderBlockFollowsTheTaskAndTheList)
{
    Clock::Override clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    storage::CListRecord list = MemberList();
    list.main.friendlyName.clear();
    const QByteArray plain = CrLf("Content-Type: text/plain\n\nHi\n");

    struct ToCase
    {
        const char* toForm;
        QStringList values;
        QByteArray toLine;
    };
    const ToCase toCases[] = {
        {"\" \" <[EMAIL]>", {U("Ann"), U("Lee")}, "To: <ann@example.com>"},
        {"\"[First] [Last]\" <[EMAIL]>", {U("Ann"), U("Lee")}, "To: \"Ann Lee\" <ann@example.com>"},
        {"\"[First] [Last]\" <[EMAIL]>", {U(""), U("")}, "To: <ann@example.com>"},
        {"\"[First]\" <[EMAIL]>", {U("Ann \"the\" One"), U("")}, "To: \"Ann the One\" <ann@example.com>"},
        {"\"[First]\" <[EMAIL]>", {U("Zoë"), U("")}, "To: \"=?utf-8?q?Zo=C3=AB?=\" <ann@example.com>"},
    };
    for (const ToCase& c : toCases) {
        const QByteArray built =
            Prepare(plain, list, "Hi", c.toForm, FixedIds("none")).Build({U("ann@example.com"), c.values});
        EXPECT_TRUE(built.contains("\r\n" + c.toLine + "\r\n")) << c.toForm << "\n" << built.toStdString();
    }

    const QByteArray built =
        Prepare(plain, list, "Für [EMAIL]", "\"[First] [Last]\" <[EMAIL]>", FixedIds("none"))
            .Build({U("ann@example.com"), {U("A"), U("B")}});
    const QByteArray header = built.left(built.indexOf("\r\n\r\n") + 2);
    EXPECT_EQ(header.left(header.indexOf("X-Mailer")), "From: \"\" <jazz@example.org>\r\n"
                                                       "To: \"A B\" <ann@example.com>\r\n"
                                                       "Subject: =?utf-8?q?F=C3=BCr_ann@example.com?=\r\n"
                                                       "Date: " +
                                                           mail::DateText(Clock::Now()).toLatin1() + "\r\n");
    EXPECT_TRUE(header.endsWith("X-Mailer: TAVO\r\nContent-Type: text/plain\r\n")) << header.toStdString();
    EXPECT_FALSE(header.contains("Message-ID")) << "MESSAGEID none";
    EXPECT_FALSE(header.contains("List-Unsubscribe"));

    MailingMessage withUnsubscribe = ParseMailingFile("List-Unsubscribe: <x>\n" + plain);
    const JobMessage unsubscribing(withUnsubscribe, {U("Hi"), U("<[EMAIL]>")}, list, {U("auto"), {}});
    const QByteArray stamped = unsubscribing.Build({U("ann@example.com"), {}});
    EXPECT_TRUE(stamped.contains("\r\nList-Unsubscribe: <mailto:jazz@example.org?subject=leave&body=Email:"
                                 "ann@example.com>\r\nX-Mailer: TAVO\r\nMessage-ID: <"));
}

TEST(JobMessage, PlaceholdersAreFilledInTheirOrderWithTheValuesThatFit)
{
    storage::CListRecord list = MemberList();
    list.main.name = U("Jazz ##RID##");
    const JobMessage job = Prepare(CrLf("Content-Type: text/plain\n\nx\n"), list, "", "", CountedIds());
    const auto header = [&](const char* text, QStringList values) {
        return job.Personalize(U(text), {U("ann@example.com"), std::move(values)}, PersonalizeMode::Header);
    };
    EXPECT_EQ(header("[EMAIL] [email] ##LISTNAME##", {}), U("ann@example.com [email] Jazz RID1"));
    EXPECT_EQ(header("[First] [Last] ##RID## ##RID##", {U("##LISTNAME##"), U("Lee")}),
              U("##LISTNAME## Lee RID2 RID2"))
        << "custom fields come last, and one call makes one identifier";
    EXPECT_EQ(header("[First] [Last]", {U("Ann")}), U("[First] [Last]")) << "too few values fill no field";
    EXPECT_EQ(job.Personalize(U("##LISTNAME## [First] [EMAIL]"), {U("a=b@example.com"), {U("Zoë"), U("")}},
                              PersonalizeMode::Body),
              U("Jazz RID4 Zo=C3=AB a=3Db@example.com"));

    storage::CListRecord linked = MemberList();
    linked.ext.kind = 1;
    linked.ext.emailColumn = U("Mail");
    linked.ext.fieldNames = QStringList{U("Amount"), U("Rate")};
    const JobMessage linkedJob = Prepare(CrLf("Content-Type: text/plain\n\nx\n"), linked);
    EXPECT_EQ(linkedJob.Personalize(U("[Mail] [Amount] [Rate]"),
                                    {U("ann@example.com"), {U("42.0"), U("42.5")}}, PersonalizeMode::Header),
              U("ann@example.com 42 42.5"));
    EXPECT_EQ(linkedJob.Personalize(U("[Amount]"), {U("ann@example.com"), {U("1"), U("2"), U("3")}},
                                    PersonalizeMode::Header),
              U("[Amount]"))
        << "a linked list fills its fields only when the values match the names";
}

// Values that complete placeholders with the bytes around them, in front of and behind a large
// attachment: the windows around the placeholders must reach as far as the whole-body filling does.
TEST(JobMessage, PreparedFillingGivesTheBytesOfTheWholeBodyAndSearchesOnlyAroundThePlaceholders)
{
    // Long field names let a chain of values reach far back: "]" completes [Bbb…] after [Aaa…], which
    // completes [Ccc…] in turn.
    const QString a(20, QLatin1Char('A')), b(20, QLatin1Char('B')), c(20, QLatin1Char('C'));
    storage::CListRecord list = MemberList();
    list.ext.fieldCount = 3;
    list.ext.fieldNames = QStringList{a, b, c};
    list.main.name = U("[%1]").arg(a);
    TempFolder folder;
    const QString attachment = folder.Path(U("big.bin"));
    constexpr int kAttachmentBytes = 5 * 1024 * 1024;
    testing::WriteBytes(attachment, PdfOf(kAttachmentBytes));
    storage::CTmsgMessage message = Draft("", "");
    message.m_strText = U("cold text [%3[%2[%1]]] ##LISTNAME## [EMAIL ##RID##[ more cold text").arg(a, b, c);
    message.AddAttachment(attachment, U("big.bin"), QString::number(kAttachmentBytes));
    QByteArray mailing = ComposedMailing(message, list);
    // Placeholders after the attachment as well, in the epilogue, which the whole-body filling reaches.
    mailing += U("[%3]%2]] [EMAIL][%1][EMAIL]\r\n").arg(a, b, c).toUtf8();
    const JobMessage job = Prepare(mailing, list);

    const JobRecipient recipients[] = {
        {U("ann@example.com"), {U("]"), U("]"), U("[")}},
        {U("#"), {U("##LIST"), U("NAME##"), U("]")}},
        {U("x"), {U(""), U(""), U("")}},
    };
    for (const JobRecipient& recipient : recipients) {
        const QByteArray built = job.Build(recipient);
        EXPECT_EQ(built.mid(built.indexOf("\r\n\r\n") + 4), job.PersonalizeWholeBody(recipient))
            << recipient.address.toStdString();
    }
    EXPECT_GT(job.PreparedBody().size(), kAttachmentBytes);
    EXPECT_LT(job.SearchedBytesPerRecipient(), 20'000) << "the attachment is not searched for each member";
}

} // namespace
} // namespace calvetta::service
