#include "mail/compose/mail_text.h"

#include <algorithm>

#include <QUrl>

namespace calvetta::mail {

namespace {

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

// Runs of blanks shrink by halving a pair at a time, a fixed number of passes: that is what the stored
// plain texts look like, and a longer run simply keeps a few blanks.
void ShrinkBlanks(QString& text, int passes)
{
    for (int i = 0; i < passes; ++i)
        text.replace(U("  "), U(" "));
}

// An upper-cased copy whose positions match the original, so that what is found in it can be cut from
// the original. Only ASCII letters change, which is all the tag names need.
QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

QString BodyOf(const QString& html)
{
    const QString upper = AsciiUpper(html);
    const qsizetype open = upper.indexOf(U("<BODY"));
    if (open < 0) {
        const qsizetype close = upper.indexOf(U("</BODY"));
        return close < 0 ? html : html.left(close);
    }
    const qsizetype start = upper.indexOf(QLatin1Char('>'), open);
    if (start < 0)
        return html;
    const qsizetype close = upper.indexOf(U("</BODY"), start + 1);
    return close < 0 ? html : html.mid(start + 1, close - start - 1);
}

// Cuts every span from `open` through `close` while the first `open` comes before the first `close`.
// Whatever lies before a cut holds neither mark, so each search starts near the last cut.
void CutSpans(QString& text, const QString& open, const QString& close)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        const qsizetype end = text.indexOf(close, from);
        if (start < 0 || end < 0 || end < start)
            return;
        // The first close mark ends the span, even where it overlaps the opening one ("<!-->").
        text.remove(start, end + close.size() - start);
        // The join may form a new mark that began just before the cut.
        from = std::max<qsizetype>(0, start - std::max(open.size(), close.size()) + 1);
    }
}

} // namespace

QByteArray HtmlToUtf8(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains("<html>") && !bytes.contains("<HTML>"))
        return bytes;
    bytes.remove(0, bytes.indexOf('<'));
    qsizetype end = bytes.indexOf("</HTML>");
    if (end < 0)
        end = bytes.indexOf("</html>");
    if (end >= 0)
        bytes.truncate(end + qsizetype(sizeof("</html>") - 1));
    return bytes;
}

QString HtmlToUtf8Text(const QString& text)
{
    return QString::fromUtf8(HtmlToUtf8(text));
}

QString QuotedPrintableEncode(const QString& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const bool printable = (b >= '!' && b <= '~' && b != '=');
        if (printable || b == '\r' || b == '\n' || b == '\t' || b == ' ') {
            out += ch;
        } else {
            out += '=';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return QString::fromLatin1(out);
}

QString HtmlToPlainText(const QString& html)
{
    QString text = BodyOf(html);

    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\t'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(U("&nbsp;"), U(" "));
    ShrinkBlanks(text, 10);

    // The openings match longer tags too ("<p" also opens <pre>): every one of them starts a line.
    static const char* const kLineStarts[] = {"<p",  "<br", "<P",  "<BR", "<Br", "<td",
                                              "<TD", "<Td", "</h", "</H", "<h",  "<H"};
    for (const char* tag : kLineStarts)
        text.replace(U(tag), QLatin1Char('\n') + U(tag));
    for (const char* item : {"<Li>", "<LI>", "<li>"})
        text.replace(U(item), QLatin1Char('\n') + U(item) + U("- "));
    for (const char* tag : {"<Div", "<div", "<DIV"})
        text.replace(U(tag), QLatin1Char('\n') + U(tag));

    CutSpans(text, U("<!--"), U("-->"));
    text.remove(U("<!--"));
    text.remove(U("-->"));
    CutSpans(text, U("<"), U(">"));

    text.replace(U("&quot;"), U("\""));
    text.replace(U("&amp;"), U("&"));
    ShrinkBlanks(text, 10);
    text.replace(U("\n "), U("\n"));
    ShrinkBlanks(text, 1);
    text.replace(U("\n\n\n\n"), U("\n\n"));
    text.replace(U("\n\n\n"), U("\n\n"));
    // Decoded last, so that an escaped bracket survives as text instead of being taken for a tag.
    text.replace(U("&lt;"), U("<"));
    text.replace(U("&gt;"), U(">"));
    return text.trimmed();
}

QString OneLine(const QString& value)
{
    QString line = value;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString QuotedText(const QString& value)
{
    QString text = OneLine(value);
    text.replace(QLatin1Char('\\'), U("\\\\"));
    text.replace(QLatin1Char('"'), U("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString ListUnsubscribeField(const QString& listAddress, const QString& removeKeyword,
                             const QString& recipient)
{
    // What a mailto address may hold as it stands, besides letters, digits and "-._~".
    static const QByteArray kKept = "!$'()*+,;:@";
    const auto uriValue = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(OneLine(value), kKept));
    };
    return U("List-Unsubscribe: <mailto:") + uriValue(listAddress) + U("?subject=") +
           uriValue(removeKeyword) + U("&body=Email:") + uriValue(recipient) + U(">");
}

} // namespace calvetta::mail
