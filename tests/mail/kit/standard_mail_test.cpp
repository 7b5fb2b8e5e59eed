// The standard form of a message, as it goes on the wire and into pickup files: what the builder, the
// job-message code or a forward hands over is made legal, and the independent parser must find no
// defect and read the same texts and bytes as were meant.
#include "mail/kit/kit_mailer.h"
#include "mail/kit/smtp_client.h"
#include "mail/kit/standard_mail.h"
#include "support/python_mail_reader.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

using calvetta::testing::ReadMessage;
using calvetta::testing::ReadWithPython;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray B(const char* text)
{
    return QByteArray(text);
}

const QByteArray kHead = "From: a@example.org\r\nTo: b@example.org\r\nSubject: s\r\nMIME-Version: 1.0\r\n";

// A body that does not end in a line end gets one on the wire, unless its encoding can keep it out.
struct Case
{
    const char* name;
    QByteArray input;
    const char* field = nullptr; // a header field and the text that it must read as
    QString fieldText;
    QByteArray body; // the first leaf's decoded body, when given
};

std::vector<Case> Cases()
{
    const QByteArray longLine(2000, 'w');
    const QByteArray base64 = QByteArray(600, 'q').toBase64(); // one line of 800
    return {
        {"a display name with an encoded word inside quotes",
         B("From: \"=?utf-8?q?J=C3=BCrgen_M=C3=BCller,_Vertrieb?=\" <j@example.org>\r\nTo: x@example.org\r\n"
           "MIME-Version: 1.0\r\n\r\nbody"),
         "from", U("\"Jürgen Müller, Vertrieb\" <j@example.org>"), "body\r\n"},
        {"raw UTF-8 in a display name and an unquoted full stop",
         B("From: J. Smith <j@example.org>\r\nTo: \"Zoë\" <z@example.org>, =?utf-8?q?Ann?= "
           "<a@example.org>\r\n"
           "MIME-Version: 1.0\r\n\r\nbody"),
         "to", U("Zoë <z@example.org>, Ann <a@example.org>"), "body\r\n"},
        {"a name with quotes and backslashes escaped",
         B("From: \"Ann \\\"The Boss\\\" Lee\" <a@example.org>\r\nMIME-Version: 1.0\r\n\r\nx"), "from",
         U("\"Ann \\\"The Boss\\\" Lee\" <a@example.org>"), "x\r\n"},
        {"one encoded word far over 75 characters",
         B("Subject: =?utf-8?q?") + QByteArray(60, 'a') + "=C3=A4" + QByteArray(60, 'b') +
             "=F0=9F=98=80?=\r\n" + B("MIME-Version: 1.0\r\n\r\nx"),
         "subject", QString(60, QLatin1Char('a')) + U("ä") + QString(60, QLatin1Char('b')) + U("😀"), "x\r\n"},
        {"raw UTF-8 in a subject", B("Subject: Grüße aus Köln\r\nMIME-Version: 1.0\r\n\r\nx"), "subject",
         U("Grüße aus Köln"), "x\r\n"},
        {"a long ASCII subject",
         B("Subject: ") + QByteArray("word ").repeated(60) + "end\r\nMIME-Version: 1.0\r\n\r\nx", "subject",
         QString::fromLatin1(QByteArray("word ").repeated(60) + "end"), "x\r\n"},
        {"a field of 2000 characters without a blank",
         B("X-Token: ") + longLine + "\r\nMIME-Version: 1.0\r\n\r\nx",
         nullptr,
         {},
         "x\r\n"},
        {"no MIME-Version",
         B("From: a@example.org\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "quoted-printable\r\n\r\nK=C3=B6ln"),
         "mime-version", U("1.0"), "Köln"},
        {"a transfer encoding on a multipart",
         kHead + "Content-Transfer-Encoding: base64\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                 "--b1\r\nContent-Type: text/plain\r\n\r\nhello\r\n--b1--\r\n",
         nullptr,
         {},
         "hello"},
        {"a plain part with a line of 2000 bytes",
         kHead + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nä" +
             longLine + "\r\nend\r\n",
         nullptr,
         {},
         "ä" + longLine + "\r\nend\r\n"},
        {"a plain part with a long line and no transfer encoding at all",
         kHead + "Content-Type: text/plain\r\n\r\n" + longLine,
         nullptr,
         {},
         longLine},
        {"quoted-printable with long lines, blanks at line ends and stray bytes",
         kHead +
             "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
             "quoted-printable\r\n\r\n" +
             QByteArray("=C3=A4").repeated(200) + "\r\ntrailing  \r\nstray = sign and raw \xC3\xBC\r\n",
         nullptr,
         {},
         QByteArray("\xC3\xA4").repeated(200) + "\r\ntrailing  \r\nstray = sign and raw \xC3\xBC\r\n"},
        {"Base64 in one long line",
         kHead + "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             base64 + "\r\n",
         nullptr,
         {},
         QByteArray(600, 'q')},
        {"lone LF line ends and a mailbox separator line",
         B("From someone Mon Jan  1 00:00:00 2024\nFrom: a@example.org\nMIME-Version: 1.0\nContent-Type: "
           "text/plain\n"
           "\nline one\nline two\n"),
         "from", U("a@example.org"), "line one\r\nline two\r\n"},
        {"a raw UTF-8 file name",
         kHead +
             "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: application/pdf; "
             "name=\"Bericht März.pdf\"\r\nContent-Disposition: attachment; filename=\"Bericht März.pdf\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b--\r\n",
         nullptr,
         {},
         QByteArray("\x00\x01\x02", 3)},
        {"a multipart whose closing delimiter is missing",
         kHead + "Content-Type: multipart/alternative; boundary=zz\r\n\r\n--zz\r\nContent-Type: "
                 "text/plain\r\n\r\n"
                 "first\r\n--zz\r\nContent-Type: text/html\r\n\r\n<p>second</p>",
         nullptr,
         {},
         "first"},
    };
}

TEST(StandardMail, MendsWhatIsNotStandardSoThatAStrictReaderFindsNoDefect)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray wire = MakeStandardMail(c.input);
        const ReadMessage read = ReadWithPython(wire);
        EXPECT_EQ(read.defects, QStringList());
        EXPECT_LE(read.longestLine, 998);
        EXPECT_TRUE(read.onlyCrLf);
        EXPECT_EQ(read.headers[U("mime-version")].toString(), U("1.0"));
        if (c.field) {
            EXPECT_EQ(read.headers[U(c.field)].toString(), c.fieldText);
        }
        const auto leaf = std::find_if(read.parts.begin(), read.parts.end(), [](const auto& part) {
            return !part.contentType.startsWith(U("multipart/"));
        });
        ASSERT_NE(leaf, read.parts.end());
        EXPECT_EQ(leaf->content, c.body);
        // What is standard now stays so.
        EXPECT_EQ(MakeStandardMail(wire), wire);
    }
}

TEST(StandardMail, LeavesAStandardMessageByteForByte)
{
    const QByteArray message = "Return-Path: <a@example.org>\r\n"
                               "From: \"Ann Lee\" <a@example.org>, b@example.org\r\n"
                               "To: undisclosed-recipients:;\r\n"
                               "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?= and a folded\r\n\tcontinuation\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: multipart/alternative;\r\n\tboundary=\"----=123_456\"\r\n"
                               "\r\n"
                               "preamble\r\n"
                               "------=123_456\r\n"
                               "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n"
                               "\r\n"
                               "soft =\r\nbreak and K=C3=B6ln\r\n"
                               "------=123_456\r\n"
                               "Content-Type: text/html; charset=\"utf-8\"\r\n"
                               "\r\n"
                               "<p>x</p>\r\n"
                               "------=123_456--\r\n"
                               "epilogue\r\n";
    EXPECT_EQ(MakeStandardMail(message), message);
}

TEST(StandardMail, ToleratesMessagesThatAreHardlyMessages)
{
    // Nothing here may crash or loop; each comes out with legal lines.
    const QByteArray inputs[] = {
        "",
        "no header at all\r\n",
        "Subject: only a header",
        "Content-Type: multipart/mixed; boundary=\"unclosed\r\n\r\n--x\r\n",
        "Content-Type: multipart/mixed; boundary=a\r\n\r\n" +
            QByteArray("--a\r\nContent-Type: multipart/mixed; "
                       "boundary=a\r\n\r\n")
                .repeated(100),
        "From: \"unbalanced <a@example.org>\r\nTo: <<x>>, (comment) y@example.org\r\n\r\n=?utf-8?q?=?=",
    };
    for (const QByteArray& input : inputs) {
        const QByteArray wire = MakeStandardMail(input);
        for (const QByteArray& line : wire.split('\n'))
            EXPECT_LE(line.size(), 999);
        EXPECT_TRUE(wire.endsWith("\r\n"));
    }
}

// The kit dot-stuffs the standard form's lines as they come; that must be what the two steps give.
TEST(StandardMail, TheWireFormIsTheStandardFormMadeReadyForData)
{
    std::vector<QByteArray> inputs{
        "",
        "no header at all",
        kHead + "\r\n.leading dot\r\n..two\r\n.\r\nlast",
        "Subject: bare\rline ends\n\n.x\r\n",
        kHead + "Content-Type: text/plain\r\n\r\n" + QByteArray(1500, 'x') + "\r\n.y\r\n",
    };
    for (const Case& c : Cases())
        inputs.push_back(c.input);
    for (const QByteArray& input : inputs)
        EXPECT_EQ(KitMailer::WireForm(input), DataBlock(MakeStandardMail(input))) << input.toStdString();
}

} // namespace
} // namespace calvetta::mail
