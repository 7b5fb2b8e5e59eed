// A message file becomes a MIME message for one recipient. Each structure is read back by an independent
// parser (Python's email package) after it has been made standard for the wire, and must come back
// without a defect and with every text, name and file byte for byte as it went in.
#include "mail/compose/message_mime.h"
#include "mail/kit/standard_mail.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "support/python_mail_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>

namespace calvetta::mail {
namespace {

using calvetta::testing::ReadBytes;
using calvetta::testing::ReadMessage;
using calvetta::testing::ReadWithPython;
using calvetta::testing::TempFolder;
using calvetta::testing::WriteBytes;
using storage::CListRecord;
using storage::CTmsgMessage;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray CrLf(const QString& text)
{
    QString lines = text;
    lines.replace(U("\n"), U("\r\n"));
    return lines.toUtf8();
}

QByteArray RandomBytes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

CListRecord MakeList()
{
    CListRecord list;
    list.main.name = U("Nordclub");
    // A comma and quotes in the friendly name must stay inside the display name.
    list.main.friendlyName = U("Club \"Nord\", Köln");
    list.main.address = U("news@example.org");
    list.removeKeyword = U("remove");
    list.smtp.charset = U("UTF-8");
    return list;
}

// The texts of the test message: non-ASCII throughout, a line far longer than the wire allows, blanks
// at a line's end, a line that is only a dot, and the characters that quoted-printable must escape.
const QString kSubject =
    U("Grüße aus Köln – das Sommerfest 2024 ✓ alle Mitglieder sind herzlich eingeladen 😀");
const QString kText = U("Liebe Mitglieder,\n"
                        "\n"
                        "wir laden ein: Straße 5, 50667 Köln.   \n"
                        ".\n"
                        "Rabatt = 50% für alle\tbis Juli; Preise ≈ 10 €\n") +
                      QString(300, QLatin1Char('x')) + U(" Ende\n") + U("日本語のテキストも大丈夫です。");
const QString kHtml = U("<html><head><meta charset=\"utf-8\"><title>Sommer</title></head>\n"
                        "<body><p>Grüße an ##LISTNAME##!</p>\n<p>") +
                      QString(250, QLatin1Char('y')) +
                      U("</p><img src=\"cid:20240101.001\" alt=\"Logo\"></body></html>");

struct Files
{
    QString pdf, txt, png;
    QByteArray pdfBytes, txtBytes, pngBytes;
};

Files MakeFiles(const TempFolder& folder)
{
    Files files;
    files.pdf = folder.Path(U("Bericht März 2024.pdf"));
    files.txt = folder.Path(U("notes.txt"));
    files.png = folder.Path(U("logo.png"));
    files.pdfBytes = RandomBytes(5000, 1);
    files.txtBytes = U("Notizen: ä ö ü\r\nzweite Zeile\r\n").toUtf8();
    files.pngBytes = RandomBytes(777, 2);
    WriteBytes(files.pdf, files.pdfBytes);
    WriteBytes(files.txt, files.txtBytes);
    WriteBytes(files.png, files.pngBytes);
    return files;
}

struct Shape
{
    const char* name;
    bool html, images, attachments;
    const char* structure;
};

const Shape kShapes[] = {
    {"text only", false, false, false, "text/plain"},
    {"text and attachments", false, false, true, "multipart/mixed(text/plain,application/pdf,text/plain)"},
    {"HTML", true, false, false, "multipart/alternative(text/plain,text/html)"},
    {"HTML and attachments", true, false, true,
     "multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf,text/plain)"},
    {"HTML and images", true, true, false,
     "multipart/related(multipart/alternative(text/plain,text/html),image/png)"},
    {"HTML, images and attachments", true, true, true,
     "multipart/mixed(multipart/related(multipart/alternative(text/plain,text/html),image/png),application/"
     "pdf,"
     "text/plain)"},
};

CTmsgMessage MakeMessage(const Shape& shape, const Files& files)
{
    CTmsgMessage message;
    message.m_strSubject = kSubject;
    message.m_strToForm = U("\"Anna Müller-Lüdenscheidt\" <[EMAIL]>");
    message.m_strUnsubscribe = U("<UNSUBEMAIL>");
    message.m_strText = kText + U("\n\n  \n");
    if (shape.html)
        message.m_strHtml = kHtml;
    if (shape.images)
        message.AddImage(files.png, U("20240101.001"), U("image/png"), U("777"));
    if (shape.attachments) {
        message.AddAttachment(files.pdf, U("Bericht März 2024.pdf"), U("5000"));
        message.AddAttachment(files.txt, U("notes.txt"), U("30"));
    }
    return message;
}

TEST(MessageMime, EveryStructureReadsBackExactlyAndWithoutDefectOnceStandard)
{
    TempFolder folder;
    const Files files = MakeFiles(folder);
    const CListRecord list = MakeList();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        CTmsgMessage message = MakeMessage(shape, files);
        const QString path = folder.Path(U("out.eml"));
        ASSERT_TRUE(ComposeMimeFile(message, list, U("anna@example.com"), path));

        const QByteArray wire = MakeStandardMail(ReadBytes(path));
        const ReadMessage read = ReadWithPython(wire);
        EXPECT_EQ(read.defects, QStringList());
        EXPECT_EQ(read.structure, U(shape.structure));
        EXPECT_LE(read.longestLine, 998);
        EXPECT_TRUE(read.onlyCrLf);

        EXPECT_EQ(read.headers[U("subject")].toString(), kSubject);
        EXPECT_EQ(read.headers[U("mime-version")].toString(), U("1.0"));
        EXPECT_EQ(read.addresses[U("from")].toArray(),
                  QJsonArray({QJsonArray({list.main.friendlyName, list.main.address})}));
        EXPECT_EQ(read.addresses[U("to")].toArray(),
                  QJsonArray({QJsonArray({U("Anna Müller-Lüdenscheidt"), U("anna@example.com")})}));
        EXPECT_EQ(read.headers[U("list-unsubscribe")].toString(),
                  U("<mailto:news@example.org?subject=remove&body=Email:anna@example.com>"));

        const auto* plain = read.Find(U("text/plain"));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(QString::fromUtf8(plain->content), QString::fromUtf8(CrLf(kText)));
        EXPECT_EQ(plain->charset.toLower(), U("utf-8"));
        if (shape.html) {
            const auto* html = read.Find(U("text/html"));
            ASSERT_NE(html, nullptr);
            EXPECT_EQ(QString::fromUtf8(html->content), QString::fromUtf8(CrLf(kHtml)));
        }
        if (shape.images) {
            const auto* image = read.Find(U("image/png"));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->content, files.pngBytes);
            EXPECT_EQ(image->contentId, U("<20240101.001>"));
        }
        if (shape.attachments) {
            const auto* pdf = read.Find(U("application/pdf"));
            ASSERT_NE(pdf, nullptr);
            EXPECT_EQ(pdf->content, files.pdfBytes);
            EXPECT_EQ(pdf->filename, U("Bericht März 2024.pdf"));
            const auto* notes = read.Find(U("text/plain"), 1);
            ASSERT_NE(notes, nullptr);
            EXPECT_EQ(notes->content, files.txtBytes);
            EXPECT_EQ(notes->filename, U("notes.txt"));
        }
    }
}

// The file as the service reads it back: the MIME fields that it keeps from the header block, and a body
// whose quoted-printable lines are whole, so that the placeholders in it can still be filled.
TEST(MessageMime, AnHtmlMessageFileKeepsTheLayoutThatTheServiceFills)
{
    TempFolder folder;
    const Files files = MakeFiles(folder);
    CListRecord list = MakeList();
    list.smtp.charset = U("utf-8");
    CTmsgMessage message = MakeMessage(kShapes[2], files);
    message.m_strUnsubscribe.clear();
    const QString path = folder.Path(U("send.eml"));
    ASSERT_TRUE(ComposeMimeFile(message, list, U("news@example.org"), path));

    const QString file = QString::fromUtf8(ReadBytes(path));
    const QStringList lines = file.split(U("\r\n"));
    ASSERT_GE(lines.size(), 12);
    EXPECT_TRUE(
        lines[0].startsWith(U("From: \"=?utf-8?q?Club_\\\"Nord\\\",_K=C3=B6ln?=\" <news@example.org>")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], U("To: \"=?utf-8?q?Anna_M=C3=BCller-L=C3=BCdenscheidt?=\" <news@example.org>"));
    EXPECT_TRUE(lines[2].startsWith(U("Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe")));
    EXPECT_TRUE(lines[3].startsWith(U("Date: ")));
    EXPECT_EQ(lines[4], U("X-Mailer: TAVO"));
    EXPECT_EQ(lines[5], U("MIME-Version: 1.0"));
    EXPECT_EQ(lines[6], U("Content-Type: multipart/alternative;"));
    EXPECT_TRUE(lines[7].startsWith(U("\tboundary=\"----=")));
    EXPECT_EQ(lines[8], QString());
    EXPECT_EQ(lines[9], U("This is a multi-part message in MIME format."));
    EXPECT_FALSE(file.contains(U("List-Unsubscribe")));
    EXPECT_TRUE(file.endsWith(U("--")));

    // No soft line breaks: the long lines and the placeholder are whole.
    EXPECT_TRUE(file.contains(U("<p>Gr=C3=BC=C3=9Fe an ##LISTNAME##!</p>\r\n")));
    EXPECT_TRUE(file.contains(QString(250, QLatin1Char('y'))));
    EXPECT_TRUE(file.contains(QString(300, QLatin1Char('x'))));
    EXPECT_FALSE(file.mid(file.indexOf(U("\r\n\r\n"))).contains(U("=\r\n")));
}

TEST(MessageMime, AnHtmlMessageWithoutTextGetsItsPlainPartFromTheHtml)
{
    TempFolder folder;
    const CListRecord list = MakeList();
    const struct
    {
        const char* html;
        const char* plain;
    } cases[] = {
        {"<html><body><p>First</p><ul><li>one</li><li>two</li></ul></body></html>", "First\n- one\n- two"},
        {"<html><body><img src=\"cid:x\"></body></html>",
         "This message is in MIME format. Since your mail reader does not understand this format, some or "
         "all of "
         "this message may not be legible."},
    };
    for (const auto& c : cases) {
        CTmsgMessage message;
        message.m_strToForm = U(storage::kEmptyToForm);
        message.m_strHtml = U(c.html);
        const QString path = folder.Path(U("m.eml"));
        ASSERT_TRUE(ComposeMimeFile(message, list, U("x@example.com"), path));
        const ReadMessage read = ReadWithPython(MakeStandardMail(ReadBytes(path)));
        ASSERT_NE(read.Find(U("text/plain")), nullptr);
        EXPECT_EQ(read.Find(U("text/plain"))->content, CrLf(U(c.plain)));
        // The blank display name of the usual To form gives the address alone.
        EXPECT_EQ(read.addresses[U("to")].toArray(), QJsonArray({QJsonArray({U(""), U("x@example.com")})}));
        EXPECT_EQ(read.defects, QStringList());
    }
    CTmsgMessage message;
    message.m_strHtml = U(cases[0].html);
    ASSERT_TRUE(ComposeMimeFile(message, list, U("x@example.com"), folder.Path(U("m.eml"))));
    EXPECT_EQ(message.m_strText, U("First\n- one\n- two")); // stored back for the caller
}

TEST(MessageMime, AMissingAttachmentOrImageFailsTheMessageAndNamesTheFile)
{
    TempFolder folder;
    const Files files = MakeFiles(folder);
    const CListRecord list = MakeList();
    const QString missing = folder.Path(U("missing file.pdf"));
    for (const bool image : {false, true}) {
        CTmsgMessage message = MakeMessage(kShapes[5], files);
        if (image)
            message.AddImage(missing, U("id.002"), U("image/png"), U("1"));
        else
            message.AddAttachment(missing, U("missing file.pdf"), U("1"));
        const QString path = folder.Path(U("never.eml"));
        const ComposeOutcome outcome = ComposeMimeFile(message, list, U("x@example.com"), path);
        EXPECT_FALSE(outcome);
        EXPECT_TRUE(outcome.error.endsWith(missing)) << outcome.error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(MessageMime, NoValueOfTheMessageCanAddAHeaderField)
{
    TempFolder folder;
    CListRecord list = MakeList();
    list.main.friendlyName = U("Club\r\nBcc: one@example.net");
    CTmsgMessage message;
    message.m_strSubject = U("Hello\r\nBcc: two@example.net");
    message.m_strToForm = U("\"Ann\nBcc: three@example.net\" <[EMAIL]>");
    message.m_strUnsubscribe = U("<UNSUBEMAIL> "); // not exactly the switch: no List-Unsubscribe
    message.m_strText = U("text");
    const QString path = folder.Path(U("m.eml"));
    ASSERT_TRUE(ComposeMimeFile(message, list, U("ann@example.com\r\nBcc: four@example.net"), path));

    const ReadMessage read = ReadWithPython(MakeStandardMail(ReadBytes(path)));
    EXPECT_FALSE(read.headers.contains(U("bcc")));
    EXPECT_FALSE(read.headers.contains(U("list-unsubscribe")));
    EXPECT_EQ(read.headers[U("subject")].toString(), U("Hello  Bcc: two@example.net"));
    EXPECT_EQ(read.structure, U("text/plain"));
}

} // namespace
} // namespace calvetta::mail
