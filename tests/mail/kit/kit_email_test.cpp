// The parsed message: what the returned-mail checks and the forwarding of a message read from it, the
// header edits that leave everything else byte for byte, and hostile or broken mail.
#include "mail/kit/kit_email.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

QByteArray Crlf(QByteArray lf)
{
    return lf.replace("\n", "\r\n");
}

KitEmail Parse(const QByteArray& source)
{
    KitEmail email;
    EXPECT_TRUE(email.SetFromMimeText(source)) << source.left(200).toStdString();
    return email;
}

// The bytes after the header block: the empty line and the body.
QByteArray BodyOf(const QByteArray& source)
{
    qsizetype end = source.indexOf("\r\n\r\n");
    if (end >= 0)
        return source.sliced(end + 2);
    end = source.indexOf("\n\n");
    return source.sliced(end + 1);
}

// The lines of the header that name a field, "Name: value" unfolded.
QStringList FieldLines(const QByteArray& source)
{
    QByteArray header = source.left(source.size() - BodyOf(source).size());
    header.replace("\r\n", "\n").replace("\n ", " ").replace("\n\t", "\t");
    QStringList lines = QString::fromUtf8(header).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

const QByteArray kPlain = R"(Return-Path: <anna@example.org>
Received: from mx.example.org by mail.example.net; Mon, 3 Jun 2024 10:00:00 +0200
From: =?UTF-8?Q?Anna_M=C3=BCller?= <anna@example.org>
To: "Smith, Bob" <bob@example.net>, carol@example.net
Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgQmVybGlu?=
Date: Mon, 3 Jun 2024 10:00:00 +0200
Message-ID: <1@example.org>
MIME-Version: 1.0
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: quoted-printable

Hallo Bob,=0A sch=C3=B6ne Gr=C3=BC=C3=9Fe.
)";

const QByteArray kAlternative = R"(From: News <news@example.com>
To: reader@example.net
Subject: Weekly letter
MIME-Version: 1.0
Content-Type: multipart/alternative; boundary="alt-1"

This is a multi-part message in MIME format.
--alt-1
Content-Type: text/plain; charset=us-ascii

Plain edition
--alt-1
Content-Type: text/html; charset=iso-8859-1
Content-Transfer-Encoding: quoted-printable

<html><body><p>HTML edition =E9t=E9</p></body></html>
--alt-1--
)";

const QByteArray kRelated = R"(From: shop@example.com
To: buyer@example.net
Subject: Your order
MIME-Version: 1.0
Content-Type: multipart/related; boundary=rel; type="text/html"

--rel
Content-Type: text/html; charset=utf-8

<p>Thank you <img src="cid:logo"></p>
--rel
Content-Type: image/png
Content-ID: <logo>
Content-Transfer-Encoding: base64

iVBORw0KGgo=
--rel--
)";

const QByteArray kMixed = R"(From: Dave <dave@example.org>
To: team@example.net
Cc: boss@example.net
Subject: Report attached
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="mix"

--mix
Content-Type: application/pdf; name="report.pdf"
Content-Disposition: attachment; filename="report.pdf"
Content-Transfer-Encoding: base64

JVBERi0xLjQK
--mix
Content-Type: text/plain; charset=utf-8

See the report.
--mix--
)";

const QByteArray kDeliveryReport = R"(Return-Path: <>
From: Mail Delivery System <MAILER-DAEMON@mx.example.net>
To: list@example.org
Subject: Undelivered Mail Returned to Sender
MIME-Version: 1.0
Content-Type: multipart/report; report-type=delivery-status;
	boundary="DSN.1"

--DSN.1
Content-Description: Notification
Content-Type: text/plain; charset=us-ascii

I'm sorry to have to inform you that your message could not
be delivered to one or more recipients.

--DSN.1
Content-Description: Delivery report
Content-Type: message/delivery-status

Reporting-MTA: dns; mx.example.net
Arrival-Date: Mon,  3 Jun 2024 10:00:00 +0200

Final-Recipient: rfc822; gone@example.net
Original-Recipient: rfc822;gone@example.net
Action: failed
Status: 5.1.1
Diagnostic-Code: smtp; 550 5.1.1 <gone@example.net>: Recipient address
    rejected: User unknown

--DSN.1
Content-Description: Undelivered Message
Content-Type: message/rfc822

From: list@example.org
To: Gone Member <gone@example.net>
Subject: Newsletter June

The newsletter text.

--DSN.1--
)";

const QByteArray kInternational = "From: \xc3\x89milie <emilie@example.fr>\n"
                                  "To: =?ISO-8859-1?Q?J=F6rg?= <joerg@example.de>\n"
                                  "Subject: Caf\xc3\xa9 =?ISO-8859-1?Q?cr=E8me?=\n"
                                  "X-Latin: gr\xfc\xdf\n"
                                  "Content-Type: text/plain; charset=iso-8859-1\n"
                                  "\n"
                                  "D\xe9j\xe0 vu\n";

struct Case
{
    const char* label;
    QByteArray source;
    QString subject;
    QString fromName;
    QString fromAddress;
    QString firstTo;
    QString contentType;
    int subParts;
    QString body;
    QString plainText;
};

TEST(KitEmail, ReadsRealMessagesWithEitherLineEnd)
{
    const Case cases[] = {
        {"plain", kPlain, QStringLiteral("Grüße aus Berlin"), QStringLiteral("Anna Müller"),
         QStringLiteral("anna@example.org"), QStringLiteral("bob@example.net"), QStringLiteral("text/plain"),
         0, QStringLiteral("Hallo Bob,\n schöne Grüße."), QStringLiteral("Hallo Bob,")},
        {"alternative", kAlternative, QStringLiteral("Weekly letter"), QStringLiteral("News"),
         QStringLiteral("news@example.com"), QStringLiteral("reader@example.net"),
         QStringLiteral("multipart/alternative"), 2, QStringLiteral("Plain edition"),
         QStringLiteral("Plain edition")},
        {"related", kRelated, QStringLiteral("Your order"), QString(), QStringLiteral("shop@example.com"),
         QStringLiteral("buyer@example.net"), QStringLiteral("multipart/related"), 2,
         QStringLiteral("<p>Thank you <img src=\"cid:logo\"></p>"), QString()},
        // The first part is an attachment and the second is not: the main body is the second.
        {"mixed", kMixed, QStringLiteral("Report attached"), QStringLiteral("Dave"),
         QStringLiteral("dave@example.org"), QStringLiteral("team@example.net"),
         QStringLiteral("multipart/mixed"), 2, QStringLiteral("See the report."),
         QStringLiteral("See the report.")},
        {"report", kDeliveryReport, QStringLiteral("Undelivered Mail Returned to Sender"),
         QStringLiteral("Mail Delivery System"), QStringLiteral("MAILER-DAEMON@mx.example.net"),
         QStringLiteral("list@example.org"), QStringLiteral("multipart/report"), 3,
         QStringLiteral("I'm sorry to have to inform you"),
         QStringLiteral("I'm sorry to have to inform you")},
        // Raw UTF-8 and Latin-1 bytes in the header, encoded words in another character set.
        {"international", kInternational, QStringLiteral("Café crème"), QStringLiteral("Émilie"),
         QStringLiteral("emilie@example.fr"), QStringLiteral("joerg@example.de"),
         QStringLiteral("text/plain"), 0, QStringLiteral("Déjà vu"), QStringLiteral("Déjà vu")},
    };
    for (const Case& c : cases) {
        for (const QByteArray& source : {c.source, Crlf(c.source)}) {
            SCOPED_TRACE(std::string(c.label) + (source.contains('\r') ? " CRLF" : " LF"));
            const KitEmail email = Parse(source);
            EXPECT_FALSE(email.IsEmpty());
            EXPECT_EQ(email.GetMime(), source);
            EXPECT_EQ(email.Subject(), c.subject);
            EXPECT_EQ(email.FromName(), c.fromName);
            EXPECT_EQ(email.FromAddress(), c.fromAddress);
            EXPECT_EQ(email.GetTo(0), c.firstTo);
            EXPECT_EQ(email.Root().ContentType(), c.contentType);
            EXPECT_EQ(email.Root().SubPartCount(), c.subParts);
            EXPECT_TRUE(
                email.Body().replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed().startsWith(c.body))
                << email.Body().toStdString();
            EXPECT_TRUE(email.Root().PlainTextBody().startsWith(c.plainText));
        }
    }
}

TEST(KitEmail, ReadsHeaderFieldsByNameAndSecondRecipients)
{
    const KitEmail email = Parse(kInternational + "");
    EXPECT_EQ(email.Header(QStringLiteral("x-LATIN")), QStringLiteral("grüß"));
    EXPECT_EQ(email.Header(QStringLiteral("X-Missing")), QString());
    EXPECT_EQ(email.From(), QStringLiteral("Émilie <emilie@example.fr>"));

    const KitEmail plain = Parse(kPlain);
    EXPECT_EQ(plain.GetTo(1), QStringLiteral("carol@example.net"));
    EXPECT_EQ(plain.GetTo(2), QString());
    EXPECT_EQ(plain.GetTo(-1), QString());
    EXPECT_TRUE(plain.HasHeaderValue(QStringLiteral("content-transfer-encoding"),
                                     QStringLiteral("QUOTED-printable")));
    EXPECT_FALSE(plain.HasHeaderValue(QStringLiteral("Content-Transfer-Encoding"), QStringLiteral("base64")));
    EXPECT_EQ(plain.DateText(), QStringLiteral("Mon, 3 Jun 2024 10:00:00 +0200"));
    EXPECT_EQ(plain.Root().Header(QStringLiteral("content-type")),
              QStringLiteral("text/plain; charset=utf-8"));
}

TEST(KitEmail, GivesTheDeliveryReportItsChecksNeed)
{
    const KitEmail email = Parse(kDeliveryReport);
    const KitPart root = email.Root();
    EXPECT_EQ(root.DeliveryStatusField(QStringLiteral("action")), QStringLiteral("failed"));
    EXPECT_EQ(root.DeliveryStatusField(QStringLiteral("Original-Recipient")),
              QStringLiteral("rfc822;gone@example.net"));
    EXPECT_EQ(
        root.DeliveryStatusField(QStringLiteral("Diagnostic-Code")),
        QStringLiteral("smtp; 550 5.1.1 <gone@example.net>: Recipient address    rejected: User unknown"));
    EXPECT_EQ(root.DeliveryStatusField(QStringLiteral("Feedback-Type")), QString());
    EXPECT_TRUE(root.DeliveryStatusText().startsWith(QStringLiteral("Reporting-MTA: dns; mx.example.net")));

    // The attached message: its full text as content, and parsed on its own.
    const KitPart attached = root.SubPart(2);
    EXPECT_EQ(attached.ContentType(), QStringLiteral("message/rfc822"));
    EXPECT_EQ(attached.SubPartCount(), 0);
    EXPECT_TRUE(attached.BodyText().startsWith(QStringLiteral("From: list@example.org\n")));
    EXPECT_TRUE(attached.BodyText().contains(QStringLiteral("The newsletter text.")));
    const auto original = email.FirstAttachedMessage();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->GetTo(0), QStringLiteral("gone@example.net"));
    EXPECT_EQ(original->Subject(), QStringLiteral("Newsletter June"));

    EXPECT_EQ(root.FindFirst(QStringLiteral("MESSAGE/delivery-status"))
                  .Header(QStringLiteral("Content-Description")),
              QStringLiteral("Delivery report"));
    EXPECT_TRUE(root.FindFirst(QStringLiteral("text/html")).IsNull());
    EXPECT_EQ(root.FindFirst(QStringLiteral("multipart/report")).SubPartCount(), 3);
    EXPECT_TRUE(root.SubPart(3).IsNull());
    EXPECT_EQ(root.SubPart(3).BodyText(), QString());
    EXPECT_EQ(Parse(kPlain).FirstAttachedMessage(), nullptr);
}

TEST(KitEmail, ReadsOnlyTheFirstTwoHundredGroupsOfAReport)
{
    QByteArray report = "From: mailer-daemon@example.net\nContent-Type: multipart/report; boundary=b\n\n"
                        "--b\nContent-Type: message/feedback-report\n\n";
    for (int group = 0; group < 200; ++group)
        report += "Reporting-MTA: dns; m" + QByteArray::number(group) + "\n\n\n";
    report += "Late-Field: past the bound\n--b--\n";
    const KitPart root = Parse(report).Root();
    EXPECT_EQ(root.DeliveryStatusField(QStringLiteral("Reporting-MTA")), QStringLiteral("dns; m0"));
    EXPECT_EQ(root.DeliveryStatusField(QStringLiteral("Late-Field")), QString());
    EXPECT_TRUE(root.DeliveryStatusText().endsWith(QStringLiteral("Late-Field: past the bound")));
}

TEST(KitEmail, ChoosesTheMainBodyByTheFirstLeaf)
{
    const QByteArray imageFirst = "From: a@example.org\nContent-Type: multipart/mixed; boundary=m\n\n"
                                  "--m\nContent-Type: image/gif\n\nGIF89a\n"
                                  "--m\nContent-Type: text/plain\n\ncaption\n--m--\n";
    EXPECT_EQ(Parse(imageFirst).Body(), QString()); // an inline image leads: there is no text body
    EXPECT_EQ(Parse(imageFirst).Root().PlainTextBody(), QStringLiteral("caption"));

    const QByteArray nested = "From: a@example.org\nContent-Type: multipart/mixed; boundary=m\n\n"
                              "--m\nContent-Type: multipart/alternative; boundary=a\n\n"
                              "--a\nContent-Type: text/html\n\n<b>first</b>\n--a--\n"
                              "--m\nContent-Type: text/plain\n\nsecond\n--m--\n";
    EXPECT_EQ(Parse(nested).Body(), QStringLiteral("<b>first</b>"));

    const KitHeaderBlock headers =
        KitHeaderBlock::Parse("Received: x\nTo: Member <m@example.net>\n  ,other@example.net\n\nbody");
    EXPECT_EQ(headers.Field(QStringLiteral("TO")),
              QStringLiteral("Member <m@example.net>  ,other@example.net"));
}

TEST(KitEmail, ReplacesAFieldInPlaceAndLeavesTheRestAsReceived)
{
    for (const QByteArray& source : {kMixed, Crlf(kMixed)}) {
        KitEmail email = Parse(source + "");
        const QByteArray lineEnd = source.contains('\r') ? "\r\n" : "\n";
        email.AddHeaderField(QStringLiteral("Subject"), QStringLiteral("  New subject  "));
        email.AddHeaderField(QStringLiteral("X-Mailer"), QStringLiteral(" Tool 1.0 "));
        email.AddHeaderField(QStringLiteral("Bad Name"), QStringLiteral("ignored"));
        email.AddHeaderField(QStringLiteral("Bad:Name"), QStringLiteral("ignored"));

        QByteArray expected = source;
        expected.replace("Subject: Report attached" + lineEnd, "Subject: New subject" + lineEnd);
        expected.insert(expected.indexOf(lineEnd + lineEnd) + lineEnd.size(), "X-Mailer: Tool 1.0" + lineEnd);
        EXPECT_EQ(email.GetMime(), expected);
        EXPECT_EQ(email.Subject(), QStringLiteral("New subject"));
        EXPECT_EQ(email.Body(), QStringLiteral("See the report."));
    }

    // A second field of the name goes: exactly one stays, in the first one's place.
    KitEmail twice = Parse("From: a@example.org\nX-Tag: one\nSubject: s\nX-Tag: two\n\nbody\n");
    twice.AddHeaderField(QStringLiteral("x-tag"), QStringLiteral("three"));
    EXPECT_EQ(twice.GetMime(), QByteArray("From: a@example.org\nx-tag: three\nSubject: s\n\nbody\n"));
}

TEST(KitEmail, PassesAMessageOnWithANewHeaderAndTheBodyByteForByte)
{
    for (const QByteArray& source : {kAlternative, Crlf(kDeliveryReport), kPlain}) {
        KitEmail email = Parse(source);
        email.RemoveHeaderField(QStringLiteral("To"));
        email.RemoveHeaderField(QStringLiteral("Cc"));
        email.RemoveHeaderField(QStringLiteral("Bcc"));
        email.RemoveHeaderField(QStringLiteral("Received"));
        email.RemoveNonMimeFields();
        email.AddTo(QStringLiteral("Owner, List"), QStringLiteral("owner@example.org"));
        email.SetFromName(QStringLiteral("=?UTF-8?B?TGlzdCBCb3Q=?="));
        email.SetFromAddress(QStringLiteral("bot@example.org"));
        email.SetReplyTo(QStringLiteral("\"Sender\" <sender@example.org>"));
        email.SetSubject(QStringLiteral("Fwd: Grüße"));
        email.SetDate(QStringLiteral("Tue, 4 Jun 2024 08:00:00 +0200"));

        const QByteArray mime = email.GetMime();
        EXPECT_EQ(BodyOf(mime), BodyOf(source));
        QStringList mimeFields;
        for (const QString& line : FieldLines(source)) {
            const QString name = line.section(QLatin1Char(':'), 0, 0).toUpper();
            if (name.contains(QLatin1String("MIME-")) || name.contains(QLatin1String("CONTENT-")))
                mimeFields << line;
        }
        const QStringList lines = FieldLines(mime);
        EXPECT_EQ(lines.mid(0, mimeFields.size()), mimeFields); // as received, in their order
        EXPECT_EQ(lines.mid(mimeFields.size()),
                  (QStringList{QStringLiteral("To: \"Owner, List\" <owner@example.org>"),
                               QStringLiteral("From: =?UTF-8?B?TGlzdCBCb3Q=?= <bot@example.org>"),
                               QStringLiteral("Reply-To: \"Sender\" <sender@example.org>"),
                               QStringLiteral("Subject: Fwd: =?UTF-8?b?R3LDvMOfZQ==?="),
                               QStringLiteral("Date: Tue, 4 Jun 2024 08:00:00 +0200")}));
        EXPECT_EQ(email.Subject(), QStringLiteral("Fwd: Grüße"));
        EXPECT_EQ(email.FromName(), QStringLiteral("List Bot"));
        EXPECT_EQ(email.GetTo(0), QStringLiteral("owner@example.org"));
        EXPECT_EQ(email.Root().ContentType(), Parse(source).Root().ContentType());
    }
}

TEST(KitEmail, NeverLetsAValueStartAHeaderLine)
{
    struct Edit
    {
        const char* label;
        void (*apply)(KitEmail&);
    };
    const Edit edits[] = {
        {"subject", [](KitEmail& e) { e.SetSubject(QStringLiteral("Hi\r\nBcc: victim@example.net")); }},
        {"field",
         [](KitEmail& e) { e.AddHeaderField(QStringLiteral("X-Note"), QStringLiteral("a\nBcc: v@x")); }},
        {"name", [](KitEmail& e) { e.SetFromName(QStringLiteral("Eve\rBcc: v@example.net")); }},
        {"address", [](KitEmail& e) { e.SetFromAddress(QStringLiteral("eve@example.org>\r\nBcc: <v@x")); }},
        {"to", [](KitEmail& e) { e.AddTo(QStringLiteral("V"), QStringLiteral("v@x\nBcc: w@x")); }},
        {"reply-to", [](KitEmail& e) { e.SetReplyTo(QStringLiteral("r@x\r\n\r\nInjected body")); }},
        {"uidl", [](KitEmail& e) { e.SetUidl(QStringLiteral("17\nBcc: v@x")); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.label);
        KitEmail email = Parse(kPlain);
        edit.apply(email);
        EXPECT_FALSE(email.HeaderFieldNames().contains(QStringLiteral("Bcc"), Qt::CaseInsensitive));
        EXPECT_EQ(BodyOf(email.GetMime()), BodyOf(kPlain));
        const KitEmail reread = Parse(email.GetMime());
        EXPECT_EQ(reread.HeaderFieldNames(), email.HeaderFieldNames());
        EXPECT_EQ(reread.Header(QStringLiteral("Bcc")), QString());
    }
}

TEST(KitEmail, QuotesAndEncodesDisplayNames)
{
    const struct
    {
        QString name;
        QByteArray field;
    } cases[] = {
        {QStringLiteral("Plain Name"), "From: Plain Name <a@example.org>"},
        {QStringLiteral("Smith, John"), "From: \"Smith, John\" <a@example.org>"},
        {QStringLiteral("J. \"JJ\" Doe \\ Co"), "From: \"J. \\\"JJ\\\" Doe \\\\ Co\" <a@example.org>"},
        {QStringLiteral("=?ISO-8859-1?Q?J=F6rg?="), "From: =?ISO-8859-1?Q?J=F6rg?= <a@example.org>"},
        {QString(), "From: a@example.org"},
    };
    for (const auto& c : cases) {
        KitEmail email = Parse("From: x@example.org\n\nbody\n");
        email.SetFromAddress(QStringLiteral("a@example.org"));
        email.SetFromName(c.name);
        EXPECT_TRUE(email.GetMime().startsWith(c.field + '\n')) << email.GetMime().toStdString();
        EXPECT_EQ(Parse(email.GetMime()).FromAddress(), QStringLiteral("a@example.org"));
    }

    // Names outside ASCII are encoded once and read back as given, specials and all.
    KitEmail email = Parse("From: x@example.org\n\nbody\n");
    email.SetFromName(QStringLiteral("Müller, Jürgen <Büro>"));
    EXPECT_FALSE(email.GetMime().contains("Müller"));
    EXPECT_EQ(email.FromName(), QStringLiteral("Müller, Jürgen <Büro>"));
    EXPECT_EQ(email.FromAddress(), QStringLiteral("x@example.org"));
    email.SetFromAddress(QStringLiteral("new@example.org"));
    EXPECT_EQ(email.FromName(), QStringLiteral("Müller, Jürgen <Büro>"));
    EXPECT_EQ(email.FromAddress(), QStringLiteral("new@example.org"));

    // An angle bracket inside the quotes of a received name is part of the name.
    KitEmail received = Parse("From: \"Sales <Team>\" <x@example.org>\n\nbody\n");
    received.SetFromAddress(QStringLiteral("new@example.org"));
    EXPECT_TRUE(received.GetMime().startsWith("From: \"Sales <Team>\" <new@example.org>\n"))
        << received.GetMime().toStdString();
    EXPECT_EQ(received.FromName(), QStringLiteral("Sales <Team>"));
}

TEST(KitEmail, FoldsLongValuesIntoStandardLines)
{
    const QString subject = QString(QStringLiteral("Grüße an alle Mitglieder der Liste ")).repeated(12);
    const QString token = QString(QLatin1Char('x')).repeated(1500);
    KitEmail email = Parse("From: a@example.org\n\nbody\n");
    email.SetSubject(subject);
    email.AddHeaderField(QStringLiteral("X-Words"), QString(QStringLiteral("word ")).repeated(100));
    email.AddHeaderField(QStringLiteral("X-Token"), token);
    for (const QByteArray& line : email.GetMime().split('\n'))
        EXPECT_LE(line.size(), 998);
    for (const QByteArray& line : email.GetMime().split('\n')) {
        if (!line.startsWith("X-Token") && !line.startsWith(" x")) {
            EXPECT_LE(line.size(), 78) << line.toStdString();
        }
    }
    EXPECT_EQ(email.Subject(), subject.trimmed());
    EXPECT_EQ(email.Header(QStringLiteral("X-Words")),
              QString(QStringLiteral("word ")).repeated(100).trimmed());
}

TEST(KitEmail, CarriesItsUidlAsAField)
{
    KitEmail header;
    header.SetUidl(QStringLiteral("UID-1")); // named before the source arrives
    ASSERT_TRUE(header.SetFromMimeText("From: a@example.org\r\nSubject: s\r\n\r\n"));
    EXPECT_EQ(header.Header(QStringLiteral("X-UIDL")), QStringLiteral("UID-1"));
    EXPECT_EQ(header.GetMime(), QByteArray("From: a@example.org\r\nSubject: s\r\nX-UIDL: UID-1\r\n\r\n"));

    KitEmail full = Parse("X-UIDL: stale\nFrom: a@example.org\n\nbody\n");
    full.SetUidl(QStringLiteral("UID-1"));
    EXPECT_EQ(full.Uidl(), QStringLiteral("UID-1"));
    EXPECT_EQ(full.GetMime(), QByteArray("X-UIDL: UID-1\nFrom: a@example.org\n\nbody\n"));

    // A header without a final line end still gets its field on a line of its own.
    KitEmail cut = Parse("From: a@example.org");
    cut.SetUidl(QStringLiteral("7"));
    EXPECT_EQ(cut.GetMime(), QByteArray("From: a@example.org\r\nX-UIDL: 7\r\n"));
}

TEST(KitEmail, SavesAndLoadsTheEditedSource)
{
    testing::TempFolder folder;
    KitEmail email = Parse(kRelated);
    email.SetSubject(QStringLiteral("Saved"));
    ASSERT_TRUE(email.SaveEml(folder.Path(QStringLiteral("m.eml"))));
    EXPECT_EQ(testing::ReadBytes(folder.Path(QStringLiteral("m.eml"))), email.GetMime());

    KitEmail loaded;
    ASSERT_TRUE(loaded.LoadEml(folder.Path(QStringLiteral("m.eml"))));
    EXPECT_EQ(loaded.Subject(), QStringLiteral("Saved"));
    EXPECT_FALSE(loaded.LoadEml(folder.Path(QStringLiteral("missing.eml"))));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_FALSE(KitEmail().SaveEml(folder.Path(QStringLiteral("empty.eml"))));
}

TEST(KitEmail, HoldsNothingForSourcesWithoutAMessage)
{
    for (const QByteArray& source :
         {QByteArray(), QByteArray("\r\n\r\nbody only\r\n"), QByteArray("no header here\n")}) {
        KitEmail email;
        EXPECT_FALSE(email.SetFromMimeText(source));
        EXPECT_TRUE(email.IsEmpty());
        EXPECT_EQ(email.GetMime(), QByteArray());
        EXPECT_EQ(email.Subject(), QString());
        EXPECT_TRUE(email.Root().IsNull());
        email.AddHeaderField(QStringLiteral("Subject"), QStringLiteral("x"));
        EXPECT_TRUE(email.IsEmpty());
    }
}

TEST(KitEmailBundle, HandsOutIndependentCopies)
{
    KitEmailBundle bundle;
    bundle.Append(Parse(kPlain));
    bundle.Append(Parse(kMixed));
    EXPECT_EQ(bundle.MessageCount(), 2);
    EXPECT_EQ(bundle.GetEmail(2), nullptr);
    EXPECT_EQ(bundle.GetEmail(-1), nullptr);

    auto first = bundle.GetEmail(1);
    ASSERT_TRUE(first);
    first->SetSubject(QStringLiteral("changed"));
    EXPECT_EQ(bundle.GetEmail(1)->Subject(), QStringLiteral("Report attached"));
    EXPECT_EQ(bundle.GetEmail(1)->Body(), QStringLiteral("See the report."));
}

// Hostile mail is refused before GMime sees it; mail within the bounds parses.
QByteArray NestedGroups(int levels)
{
    return "From: a@example.org\nTo: " + QByteArray("g:").repeated(levels) + "\n\nbody\n";
}

QByteArray NestedParts(int levels)
{
    QByteArray source = "From: a@example.org\n";
    for (int i = 0; i < levels; ++i)
        source += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\n\n--b" +
                  QByteArray::number(i) + "\n";
    return source + "Content-Type: text/plain\n\ninnermost\n";
}

QByteArray SiblingParts(int count)
{
    return "From: a@example.org\nContent-Type: multipart/mixed; boundary=s\n\n" +
           QByteArray("--s\nContent-Type: text/plain\n\nx\n").repeated(count) + "--s--\n";
}

QByteArray NestedMessages(int levels)
{
    return "From: a@example.org\n" +
           QByteArray("Content-Type: message/rfc822\n\nFrom: b@example.org\n").repeated(levels) +
           "\ninnermost\n";
}

TEST(KitEmail, RefusesHostileStructuresAndParsesThoseWithinBounds)
{
    const QByteArray attachedGroups =
        "From: a@example.org\nContent-Type: multipart/mixed; boundary=m\n\n--m\n"
        "Content-Type: message/rfc822\n\n" +
        NestedGroups(5000).sliced(20) + "--m--\n";
    const struct
    {
        const char* label;
        QByteArray source;
        bool parses;
    } cases[] = {
        {"50,000 nested groups", NestedGroups(50000), false},
        {"groups in an attached message", attachedGroups, false},
        {"20,000 nested parts", NestedParts(20000), false},
        {"100,000 sibling parts", SiblingParts(100000), false},
        {"20,000 nested messages", NestedMessages(20000), false},
        {"a boundary the structure hides", "From: a@example.org\n\n" + QByteArray("--x\n").repeated(30000),
         false},
        {"a group in a To", NestedGroups(1) + "", true},
        {"40 nested parts", NestedParts(40), true},
        {"900 sibling parts", SiblingParts(900), true},
        {"40 nested messages", NestedMessages(40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KitEmail email;
        EXPECT_EQ(email.SetFromMimeText(c.source), c.parses);
        EXPECT_EQ(email.IsEmpty(), !c.parses);
    }
    EXPECT_EQ(Parse(NestedParts(40)).Body().trimmed(), QStringLiteral("innermost"));
    EXPECT_EQ(Parse(SiblingParts(900)).Root().SubPartCount(), 900);
}

TEST(KitEmail, ReadsBrokenEncodingsWithoutFailing)
{
    const struct
    {
        const char* label;
        QByteArray source;
        const char* subject;
        QByteArray body;
    } cases[] = {
        {"bad base64", "Subject: b\nContent-Transfer-Encoding: base64\n\naGVs*bG8g!d29y\nbGQ=====\n", "b",
         "hello world"},
        {"bad quoted-printable", "Subject: q\nContent-Transfer-Encoding: quoted-printable\n\na=ZZb=4\n", "q",
         "a=ZZb=4"},
        {"unknown charset",
         "Subject: =?x-unknown?Q?abc?=\nContent-Type: text/plain; charset=x-unknown\n\nplain\n", "abc",
         "plain"},
        {"Latin-1 labelled UTF-8", "Subject: c\nContent-Type: text/plain; charset=utf-8\n\ncaf\xe9\n", "c",
         "café"},
        {"unterminated encoded word", "Subject: =?UTF-8?B?w6TDtsO8\n\nx\n", "=?UTF-8?B?w6TDtsO8", "x"},
        {"missing end boundary",
         "Subject: m\nContent-Type: multipart/mixed; boundary=z\n\n--z\nContent-Type: text/plain\n\nopen "
         "part\n",
         "m", "open part"},
        {"missing boundary parameter", "Subject: n\nContent-Type: multipart/mixed\n\n--z\n\nx\n", "n", ""},
        {"NUL bytes", QByteArray("Subject: nu\0l\nX: y\n\nbo\0dy\n", 26), "nu", QByteArray("bo\0dy", 5)},
        {"8-bit field name", "X-\xe4: v\nSubject: e\n\nx\n", "e", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const KitEmail email = Parse(c.source);
        EXPECT_EQ(email.Subject(), QString::fromUtf8(c.subject));
        EXPECT_EQ(email.Body().trimmed(), QString::fromUtf8(c.body));
        EXPECT_EQ(email.GetMime(), c.source);
    }
}

// Received mail that the bounds refuse is still mail: its header reads, it saves as it came, and it has
// nothing inside to parse. Without a header field it is nothing.
TEST(KitEmail, TakesReceivedMailThatCannotBeParsedByItsHeaderAlone)
{
    QByteArray hostile = "From: Someone <someone@example.net>\r\nSubject: many parts\r\n"
                         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    for (int i = 0; i < 5000; ++i)
        hostile += "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n";
    hostile += "--b--\r\n";

    KitEmail strict;
    EXPECT_FALSE(strict.SetFromMimeText(hostile));
    KitEmail received;
    ASSERT_TRUE(received.SetFromReceivedText(hostile));
    EXPECT_EQ(received.Subject(), QStringLiteral("many parts"));
    EXPECT_EQ(received.FromAddress(), QStringLiteral("someone@example.net"));
    EXPECT_EQ(received.GetMime(), hostile);
    EXPECT_EQ(received.Body(), QString());
    EXPECT_EQ(received.Root().SubPartCount(), 0);

    KitEmail none;
    EXPECT_FALSE(none.SetFromReceivedText("no header at all\r\n"));
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
} // namespace calvetta::mail
