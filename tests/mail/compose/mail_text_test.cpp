// The text conversions of composition: the plain alternative of an HTML message, the UTF-8 form of a
// message text, quoted-printable without broken lines, and the unsubscribe address.
#include "mail/compose/mail_text.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(HtmlToPlainText, GivesOneLinePerBlockAndDropsTagsAndComments)
{
    const struct
    {
        const char* html;
        const char* text;
    } cases[] = {
        {"<ul><li>one</li><li>two</li></ul>", "- one\n- two"},
        {"<p>Para</p><p>one<br>two<table><tr><td>cell</td><td>next</td></tr></table>",
         "Para\none\ntwo\ncell\nnext"},
        {"<p>a</p><p></p><p></p><p></p><p>b</p>", "a\n\nb"},
        // Only the body counts, with its line breaks and tabs as blanks.
        {"<html><head><title>T</title></head><BODY class=x>Hello\r\n\tworld&nbsp;!</body></html>",
         "Hello world !"},
        {"before <!-- a comment <b>with a tag</b> --> after", "before after"},
        {"x <!--> y", "x y"},
        {"&quot;quoted&quot; &amp;lt;kept&amp;gt; &lt;b&gt; &euro;", "\"quoted\" <kept> <b> &euro;"},
        // A ">" before the first tag stops the tag loop at once: the tags stay.
        {"3 > 2 <b>bold</b>", "3 > 2 <b>bold</b>"},
        {"<h1>Title</h1>Text", "Title\nText"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToPlainText(U(c.html)), U(c.text)) << c.html;
}

TEST(HtmlToUtf8, CutsAnHtmlDocumentToItsElementAndKeepsOtherTextWhole)
{
    const struct
    {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"junk <!DOCTYPE html><html><body>ä</body></html> trailer",
         "<!DOCTYPE html><html><body>ä</body></html>"},
        {"<HTML><BODY>x</BODY></HTML>\r\nafter", "<HTML><BODY>x</BODY></HTML>"},
        {"<html>never closed", "<html>never closed"},
        {"Plain text with <b>bold</b> and ö", "Plain text with <b>bold</b> and ö"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToUtf8(U(c.text)), QByteArray(c.bytes)) << c.text;
}

TEST(QuotedPrintableEncode, EscapesWhatMustBeEscapedAndNeverBreaksALine)
{
    EXPECT_EQ(QuotedPrintableEncode(U("a = b, é\r\n\tend ")), U("a =3D b, =C3=A9\r\n\tend "));
    const QString longLine = QString(200, QLatin1Char('z'));
    EXPECT_EQ(QuotedPrintableEncode(longLine), longLine);
    // The placeholders that the service fills later stay as they are.
    EXPECT_EQ(QuotedPrintableEncode(U("##LISTNAME## [EMAIL] ##RID##")), U("##LISTNAME## [EMAIL] ##RID##"));
    EXPECT_EQ(QuotedPrintableEncode(U("\x7f~")), U("=7F~"));
}

TEST(ListUnsubscribeField, KeepsOrdinaryValuesAndEncodesWhatWouldBreakTheAddress)
{
    EXPECT_EQ(
        ListUnsubscribeField(U("news@example.org"), U("remove"), U("ann.lee+x@example.com")),
        U("List-Unsubscribe: <mailto:news@example.org?subject=remove&body=Email:ann.lee+x@example.com>"));
    EXPECT_EQ(ListUnsubscribeField(U("news@example.org"), U("stop now"), U("a&b=c?d>\r\nBcc: x@example.com")),
              U("List-Unsubscribe: <mailto:news@example.org?subject=stop%20now&body=Email:"
                "a%26b%3Dc%3Fd%3E%20%20Bcc:%20x@example.com>"));
    EXPECT_EQ(
        ListUnsubscribeField(U("liste@exämple.de"), U("abmelden"), U("x@example.com")),
        U("List-Unsubscribe: <mailto:liste@ex%C3%A4mple.de?subject=abmelden&body=Email:x@example.com>"));
}

TEST(OneLine, TurnsEveryLineEndIntoABlank)
{
    EXPECT_EQ(OneLine(U("a\r\nb\rc\nd")), U("a  b c d"));
}

} // namespace
} // namespace calvetta::mail
