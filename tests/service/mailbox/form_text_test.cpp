// The body of a request as the readers see it: HTML forms one line per table row, plain text as it came,
// white space folded; and a hostile body gives the same lines as an ordinary one would, not a stall.
#include "mail/kit/html_to_text.h"
#include "service/mailbox/requests.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The start of a long text, so that a failure does not print megabytes.
QString Start(const QString& text, qsizetype length = 40)
{
    return text.left(length);
}

TEST(FormText, TableRowsOfAnHtmlFormBecomeLabelAndValueLines)
{
    const QString form =
        U("<HTML><body>\r\n<p>New subscriber from the <b>web form</b></p>\r\n<TABLE border=1>\r\n"
          "<TR><TD><P>EMAIL:</P></TD>\t<TD>Ann@Example.com</TD></TR>\r\n"
          "<tr><th>First</th><td>Ann  Lee</td></tr>\r\n"
          "<Tr><Td>City=</Td><Td>Bern</Td></Tr>\r\n</TABLE>\r\n</body></html>");
    EXPECT_EQ(ConvertHtmlToText(form),
              U("New subscriber from the web form\n\nEMAIL: Ann@Example.com\nFirst Ann Lee\nCity= Bern"));
}

TEST(FormText, MarkersAreTagPrefixesAsTheyHaveAlwaysBeen)
{
    // "<th" takes <thead> and "<p" takes <pre>, whose blanks then fold like any others.
    EXPECT_EQ(ConvertHtmlToText(U("<html><table><thead><tr><th>A</th></tr></thead></table>"
                                  "<pre>x   y</pre></html>")),
              U("Ax y"));
}

TEST(FormText, WithoutAClosingHtmlTagTheBodyIsPlainTextAndKeepsItsTags)
{
    EXPECT_EQ(ConvertHtmlToText(U("</html> before\r\n<html><td>EMAIL: a@b.org</td>")),
              U("</html> before\n<html><td>EMAIL: a@b.org</td>"));
}

TEST(FormText, WhiteSpaceFoldsInTwoRounds)
{
    struct Case
    {
        QString body, text;
    };
    const Case cases[] = {
        {U("  a \t\t b      c  \r\n   d  "), U("a b c\nd")},
        {U("a") + QString(40, QLatin1Char(' ')) + U("b"), U("a b")},
        {U("a\n\n\nb"), U("a\n\nb")},
        {U("a") + QString(128, QLatin1Char('\n')) + U("b"), U("a\n\nb")},
        // The fixed rounds can leave three of a longer run, as they always could.
        {U("a") + QString(129, QLatin1Char('\n')) + U("b"), U("a\n\n\nb")},
        {U("a \n \n \n \n b"), U("a\n\nb")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertHtmlToText(c.body), c.text) << c.body.toStdString();
}

// The clean-up as it was first written down: each replacement over the whole text, each tag found from
// the start again and every copy of it deleted. Slow on hostile bodies, but the reading to match.
QString LiteralReading(QString body)
{
    const auto remove = [](QString& text, const char* marker) {
        for (;;) {
            const qsizetype start = text.indexOf(QLatin1String(marker));
            const qsizetype close = start < 0 ? -1 : text.indexOf(QLatin1Char('>'), start);
            if (close < 0)
                return;
            text.remove(text.mid(start, close - start + 1));
        }
    };
    const QString lower = body.toLower();
    const qsizetype html = lower.indexOf(U("<html"));
    if (html >= 0 && lower.indexOf(U("</html>"), html) >= 0) {
        body.replace(U("\r\n"), U("\n"))
            .remove(QLatin1Char('\n'))
            .replace(QLatin1Char('\t'), QLatin1Char(' '));
        for (const char* tag : {"P", "Tr", "TR", "Td", "TD", "Th", "TH", "Table", "TABLE"})
            body.replace(U("<") + U(tag), U("<") + U(tag).toLower());
        for (const char* tag : {"P", "Tr", "TR", "Td", "TD", "Th", "TH", "Table", "TABLE"})
            body.replace(U("</") + U(tag), U("</") + U(tag).toLower());
        body.replace(U("<tr"), U("<br><tr")).replace(U("</p></td>"), U("</td>"));
        body.replace(U("<td"), U(" <td")).replace(U("<th"), U(" <th"));
        for (const char* marker : {"<table", "<thead", "<tbody", "<tr", "<th", "<td", "</table", "</thead",
                                   "</tbody", "</tr", "</th", "</td"})
            remove(body, marker);
        body.replace(U("</p"), U("<br></p"));
        remove(body, "<p");
        remove(body, "</p");
        mail::KitHtmlToText converter;
        converter.SetLineWidth(4096);
        body = converter.ToText(body).value_or(QString());
    }
    body.replace(U("\r\n"), U("\n")).replace(QLatin1Char('\t'), QLatin1Char(' '));
    for (int round = 0; round < 2; ++round) {
        for (const char* blanks : {"     ", "    ", "   ", "  ", "  "})
            body.replace(U(blanks), U(" "));
        body.replace(U(" \n"), U("\n")).replace(U("\n "), U("\n"));
        for (const char* feeds : {"\n\n\n\n\n", "\n\n\n\n", "\n\n\n", "\n\n\n"})
            body.replace(U(feeds), U("\n\n"));
    }
    return body.trimmed();
}

TEST(FormText, OrdinaryFormsReadAsTheyAlwaysHave)
{
    const char* const forms[] = {
        "<html><body><table width=\"100%\"><tbody><TR><TD class=l>EMAIL:</TD><TD>ann@example.com</TD></TR>"
        "<TR><TD>First:</TD><TD>Ann</TD></TR><tr><td>Newsletter=</td><td><b>yes</b></td></tr></tbody>"
        "</table><P>Sent from <a href=\"https://example.org/join\">the form</a></P></body></html>",
        "<HTML>\r\n<HEAD><TITLE>Form</TITLE></HEAD>\r\n<BODY>\r\n<P>EMAIL: bob@example.com</P>\r\n"
        "<P>City : Zürich</P>\r\n<P>Comment: see &amp; hear<BR>second line</P>\r\n</BODY>\r\n</HTML>\r\n",
        "<html><table><thead><tr><th>Field</th><th>Value</th></tr></thead><tr><td><p>EMAIL =</p></td>"
        "<td><p>cy@example.com</p></td></tr><tr><td>First</td><td>Cy</td></tr></table><pre>  kept  </pre>"
        "</html>",
        "EMAIL: dee@example.com\r\nFirst: Dee\r\n\r\n\r\n\r\nThanks,\t\tthe form   robot\r\n",
        "<html> without its end: <td>EMAIL: eve@example.com</td>",
    };
    for (const char* form : forms)
        EXPECT_EQ(ConvertHtmlToText(U(form)), LiteralReading(U(form))) << form;
}

TEST(FormText, AHostileBodyGivesTheLinesOfItsOrdinaryReading)
{
    constexpr int kCount = 50000;
    // Deleting a tag brings the next one together around it, again and again.
    const QString nested = U("<html>") + U("<tab").repeated(kCount) + U("<table>") +
                           U("le>").repeated(kCount) + U("EMAIL: a@b.org</html>");
    EXPECT_EQ(Start(ConvertHtmlToText(nested)), U("EMAIL: a@b.org"));

    // Every tag different, so that each one would be looked up from the start again.
    QString distinct = U("<html><table>");
    for (int i = 0; i < kCount; ++i)
        distinct += U("<tr id=%1><td class=%1>%2</td></tr>").arg(i).arg(i % 10);
    const QString lines = ConvertHtmlToText(distinct + U("</table></html>"));
    EXPECT_EQ(lines.count(QLatin1Char('\n')), kCount - 1);
    EXPECT_EQ(Start(lines, 6), U("0\n1\n2\n"));

    // Markers that all end at the last ">", and millions of blanks and line feeds, which the two rounds
    // fold as far as they go.
    EXPECT_EQ(Start(ConvertHtmlToText(U("<html>") + U("<td").repeated(kCount) + U("</html>"))), QString());
    EXPECT_TRUE(ConvertHtmlToText(U("a") + QString(4'000'000, QLatin1Char(' ')) + U("b")) ==
                U("a") + QString(70, QLatin1Char(' ')) + U("b"));
    EXPECT_TRUE(ConvertHtmlToText(U("a") + U(" \n").repeated(2'000'000) + U("b")) ==
                U("a") + QString(15804, QLatin1Char('\n')) + U("b"));
}

} // namespace
} // namespace calvetta::service
