// The body of a request as plain text lines. A web form's mail usually comes as HTML with each field in
// a table row; the rows become lines, their cells stand side by side, and each paragraph ends a line.
//
// Every step walks the text once. Mail is outside input, and the obvious ways (QString::replace on a
// run of millions of blanks, or looking a tag up from the start again after each deletion) take time
// that grows with the square of the body, so one hostile message could hold up the whole pass.
#include "mail/kit/html_to_text.h"
#include "service/mailbox/requests.h"

namespace calvetta::service {
namespace {

constexpr int kUnwrappedLine = 4096;

struct Replacement
{
    const char* before;
    const char* after;
};

// Table and paragraph tags in one letter case, so that the steps below need to know only that one.
// Other mixtures ("<tR") stay as they are, as they always have.
constexpr Replacement kTagCase[] = {
    {"<P", "<p"},     {"<Tr", "<tr"},         {"<TR", "<tr"},         {"<Td", "<td"},       {"<TD", "<td"},
    {"<Th", "<th"},   {"<TH", "<th"},         {"<Table", "<table"},   {"<TABLE", "<table"}, {"</P", "</p"},
    {"</Tr", "</tr"}, {"</TR", "</tr"},       {"</Td", "</td"},       {"</TD", "</td"},     {"</Th", "</th"},
    {"</TH", "</th"}, {"</Table", "</table"}, {"</TABLE", "</table"},
};

// Each row starts a line; cells are set apart by a blank; a paragraph closing a cell does not end it.
constexpr Replacement kRowsToLines[] = {
    {"<tr", "<br><tr"},
    {"</p></td>", "</td>"},
    {"<td", " <td"},
    {"<th", " <th"},
};

// The table tags go, one marker after the other. A marker is a prefix: "<th" takes "<thead" too.
constexpr const char* kTableMarkers[] = {
    "<table",  "<thead",  "<tbody",  "<tr",  "<th",  "<td",
    "</table", "</thead", "</tbody", "</tr", "</th", "</td",
};

// "<p" takes every tag whose name begins with the letter p, <pre> among them.
constexpr const char* kParagraphMarkers[] = {"<p", "</p"};

// Two rounds, so that the runs of blanks and of line feeds that one round leaves are folded too.
constexpr int kFoldRounds = 2;
constexpr Replacement kFolds[] = {
    {"     ", " "},       {"    ", " "},      {"   ", " "},       {"  ", " "},
    {"  ", " "},          {" \n", "\n"},      {"\n ", "\n"},      {"\n\n\n\n\n", "\n\n"},
    {"\n\n\n\n", "\n\n"}, {"\n\n\n", "\n\n"}, {"\n\n\n", "\n\n"},
};

// Every non-overlapping occurrence, left to right, in one pass.
QString ReplaceAll(QStringView text, QLatin1String before, QLatin1String after)
{
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype found = 0; (found = text.indexOf(before, from)) >= 0; from = found + before.size()) {
        result += text.mid(from, found - from);
        result += after;
    }
    result += text.mid(from);
    return result;
}

QString ReplaceAll(const QString& text, const Replacement& replacement)
{
    return ReplaceAll(text, QLatin1String(replacement.before), QLatin1String(replacement.after));
}

// Deletes every section from the marker through the next ">", including a marker that a deletion
// brings together from its two sides, until a marker has no ">" after it. The text written so far is
// the only place where a marker can complete, so one look at its end after each character is enough.
QString RemoveSections(QStringView text, QLatin1String marker)
{
    QString kept;
    kept.reserve(text.size());
    const QChar last = QLatin1Char(marker.back());
    qsizetype next = 0;
    while (next < text.size()) {
        const QChar c = text[next++];
        kept += c;
        if (c != last || !QStringView(kept).endsWith(marker))
            continue;
        const qsizetype close = text.indexOf(QLatin1Char('>'), next);
        if (close < 0) {
            kept += text.mid(next);
            break;
        }
        kept.chop(marker.size());
        next = close + 1;
    }
    return kept;
}

bool IsHtml(const QString& body)
{
    const QString lower = body.toLower();
    const qsizetype start = lower.indexOf(QLatin1String("<html"));
    return start >= 0 && lower.indexOf(QLatin1String("</html>"), start) >= 0;
}

QString FormHtmlToText(const QString& body)
{
    QString html = ReplaceAll(ReplaceAll(body, {"\r\n", "\n"}), {"\n", ""});
    html.replace(QLatin1Char('\t'), QLatin1Char(' '));
    for (const Replacement& replacement : kTagCase)
        html = ReplaceAll(html, replacement);
    for (const Replacement& replacement : kRowsToLines)
        html = ReplaceAll(html, replacement);
    for (const char* marker : kTableMarkers)
        html = RemoveSections(html, QLatin1String(marker));
    html = ReplaceAll(html, {"</p", "<br></p"});
    for (const char* marker : kParagraphMarkers)
        html = RemoveSections(html, QLatin1String(marker));

    mail::KitHtmlToText converter;
    converter.SetLineWidth(kUnwrappedLine);
    return converter.ToText(html).value_or(QString());
}

QString FoldWhiteSpace(QString text)
{
    text = ReplaceAll(text, {"\r\n", "\n"});
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    for (int round = 0; round < kFoldRounds; ++round)
        for (const Replacement& fold : kFolds)
            text = ReplaceAll(text, fold);
    return text.trimmed();
}

} // namespace

QString ConvertHtmlToText(const QString& body)
{
    return FoldWhiteSpace(IsHtml(body) ? FormHtmlToText(body) : ReplaceAll(body, {"\r\n", "\n"}));
}

} // namespace calvetta::service
