// The MIME builder's own layout: the header block, the parts and their copies, and what it refuses.
#include "mail/compose/mime_builder.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

namespace calvetta::mail {
namespace {

using calvetta::testing::TempFolder;
using calvetta::testing::WriteBytes;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString HeaderOf(const CSMTPMessage& message)
{
    return QString::fromUtf8(message.GetHeader());
}

TEST(MimeBuilder, WritesTheHeaderBlockOfASinglePartAndOfAMultipartMessage)
{
    const Clock::Override clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15), QTimeZone(3600)));
    CSMTPMessage message;
    message.SetCharset(U("utf-8"));
    message.SetSender({U("Müller News"), U("news@example.org")});
    message.SetSubject(U("Plain subject"));
    message.AddRecipient({U("\"Ann\" Lee"), U("ann@example.com")});
    message.AddRecipient({U(""), U("bob@example.com")});
    message.AddRecipient({U("Carol"), U("carol@example.com")}, RecipientList::Cc);
    message.AddHeaderLine(U("X-Extra: 1"));
    message.SetBodyText(U("Hello"));

    EXPECT_EQ(HeaderOf(message), U("From: \"=?utf-8?q?M=C3=BCller_News?=\" <news@example.org>\r\n"
                                   "To: \"Ann Lee\" <ann@example.com>,\"\" <bob@example.com>\r\n"
                                   "Subject: Plain subject\r\n"
                                   "Date: Tue, 05 Mar 2024 14:30:15 +0100\r\n"
                                   "X-Mailer: TAVO\r\n"
                                   "Content-Type: text/plain;\r\n\tcharset=\"utf-8\"\r\n"
                                   "X-Extra: 1\r\n"));
    EXPECT_EQ(message.GetRecipientCount(RecipientList::Cc), 1);

    // An attachment makes it multipart/mixed; the main part stays quoted-printable, and its preamble
    // and the plain text move into place.
    TempFolder folder;
    WriteBytes(folder.Path(U("report.PDF")), "%PDF");
    CSMTPBodyPart file;
    ASSERT_TRUE(file.SetContentTypeFromFile(folder.Path(U("report.PDF"))));
    message.AddBodyPart(file);
    const QString header = HeaderOf(message);
    EXPECT_TRUE(header.contains(U("X-Mailer: TAVO\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                                  "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"") +
                                message.MainPart().GetBoundary() + U("\"\r\nX-Extra: 1\r\n")))
        << header.toStdString();
    ASSERT_EQ(message.MainPart().GetChildCount(), 2);
    EXPECT_EQ(message.MainPart().GetChild(0).GetContentType(), U("text/plain"));
    EXPECT_EQ(message.GetBodyText(), U("Hello"));
    EXPECT_EQ(message.MainPart().GetChild(1).GetContentType(), U("application/pdf"));
    EXPECT_TRUE(message.GetMessage()->contains("\r\n\r\nThis is a multi-part message in MIME format\r\n--"));
}

TEST(MimeBuilder, NoValueCanAddAHeaderLine)
{
    CSMTPMessage message;
    message.SetCharset(U("utf-8"));
    message.SetSender({U("List\r\nBcc: a@example.com"), U("news@example.org\nBcc: b@example.com")});
    message.SetSubject(U("Hi\r\nBcc: c@example.com"));
    message.AddRecipient({U("Ann\rBcc: d@example.com"), U("ann@example.com\r\nBcc: e@example.com")});
    message.AddHeaderLine(U("X-Note: one\r\nBcc: f@example.com"));
    CSMTPBodyPart part;
    part.SetText(U("x"));
    part.SetName(U("a\r\nBcc: g@example.com\".txt"));
    part.SetContentId(U("id\r\nBcc: h@example.com"));
    message.AddBodyPart(part);
    const std::optional<QByteArray> bytes = message.GetMessage();
    ASSERT_TRUE(bytes);
    for (const QByteArray& line : bytes->split('\n'))
        EXPECT_FALSE(line.startsWith("Bcc")) << line.toStdString();
    EXPECT_TRUE(bytes->contains("Subject: Hi  Bcc: c@example.com\r\n"));
}

TEST(MimeBuilder, EncodesOnlyHeaderTextsThatNeedIt)
{
    CSMTPMessage message;
    message.SetCharset(U("UTF-8"));
    EXPECT_EQ(message.EncodeHeaderWords(U("Plain ASCII, with = and ?")), U("Plain ASCII, with = and ?"));
    EXPECT_EQ(message.EncodeHeaderWords(U("Grüße an_alle = ja?")),
              U("=?UTF-8?q?Gr=C3=BC=C3=9Fe_an=5Falle_=3D_ja=3F?="));
    // A message text goes through its UTF-8 form first: an HTML document is cut to its element.
    EXPECT_EQ(message.EncodeHeaderText(U("x <html>ö</html> y")), U("=?UTF-8?q?<html>=C3=B6</html>?="));
}

TEST(MimeBuilder, KnowsTheTypesOfFilesAndTheZonesOfDates)
{
    const struct
    {
        const char* file;
        const char* type;
    } types[] = {{"a.PDF", "application/pdf"},
                 {"b.jpeg", "image/jpeg"},
                 {"c.Html", "text/html"},
                 {"d.zip", "application/x-zip-compressed"},
                 {"e.tar.gz", "application/octet-stream"},
                 {"noextension", "application/octet-stream"}};
    for (const auto& t : types)
        EXPECT_EQ(ContentTypeForFile(U(t.file)), U(t.type)) << t.file;

    const struct
    {
        int offset;
        const char* zone;
    } zones[] = {{-(3 * 3600 + 1800), "-0330"}, {5 * 3600 + 1800, "+0530"}, {0, "+0000"}, {7200, "+0200"}};
    for (const auto& z : zones)
        EXPECT_EQ(ZoneText(z.offset), U(z.zone)) << z.offset;
}

TEST(MimeBuilder, BoundariesAreFreshDigitsAndCopiesAreDeep)
{
    const QRegularExpression form(U("^----=[0-9_]{36}$"));
    CSMTPBodyPart container;
    EXPECT_TRUE(form.match(container.GetBoundary()).hasMatch()) << container.GetBoundary().toStdString();
    EXPECT_NE(container.GetBoundary(), CSMTPBodyPart().GetBoundary());

    CSMTPBodyPart child;
    child.SetText(U("one\rtwo\nthree\r\n"));
    EXPECT_EQ(child.GetText(), U("one\r\ntwo\r\nthree\r\n"));
    container.AddChild(child);
    container.AddChild(child);
    child.SetText(U("changed")); // the caller's part stays the caller's

    CSMTPBodyPart copy = container;
    EXPECT_EQ(copy.GetBoundary(), container.GetBoundary());
    copy.GetChild(0).SetText(U("copy only"));
    EXPECT_EQ(container.GetChild(0).GetText(), U("one\r\ntwo\r\nthree\r\n"));
    EXPECT_EQ(copy.GetChild(1).Parent(), &copy);
    EXPECT_TRUE(copy.GetChild(1).GetPartHeader().startsWith(
        (U("\r\n--") + container.GetBoundary() + U("\r\n")).toUtf8()));
    copy.RemoveChild(0);
    EXPECT_EQ(copy.GetChildCount(), 1);
    EXPECT_THROW(copy.GetChild(1), std::invalid_argument);
    EXPECT_EQ(copy.FindChild(U("text/html")), nullptr);
}

TEST(MimeBuilder, AFileThatVanishesBeforeWritingFailsTheMessageAndIsNamed)
{
    TempFolder folder;
    const QString path = folder.Path(U("gone.txt"));
    WriteBytes(path, "soon gone");
    CSMTPMessage message;
    CSMTPBodyPart part;
    EXPECT_FALSE(part.SetContentTypeFromFile(folder.Path(U("never.txt"))));
    EXPECT_EQ(part.GetFilePath(), QString()); // nothing changed: still a text part
    ASSERT_TRUE(part.SetContentTypeFromFile(path));
    message.AddBodyPart(part);
    QFile::remove(path);

    const QString out = folder.Path(U("out.eml"));
    EXPECT_FALSE(message.WriteMessage(out));
    EXPECT_EQ(message.ErrorText(), U("Cannot read file: ") + path);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
} // namespace calvetta::mail
