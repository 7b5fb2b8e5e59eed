// HTML cleaning. Removals build a new text in one pass instead of cutting the text again and again,
// which made a big page with many comments take minutes.
#include "html/html_cleaning.h"

#include <array>
#include <utility>

namespace calvetta::html {

namespace {

QString ValueAfter(const QString& text, const QString& key, QStringView stops)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype begin = at + key.size();
    qsizetype end = begin;
    while (end < text.size() && !stops.contains(text[end]))
        ++end;
    return text.mid(begin, end - begin);
}

bool OpensMsoComment(QStringView text, qsizetype at)
{
    const QStringView rest = text.sliced(at);
    return rest.startsWith(u"<!--[if mso]") || rest.startsWith(u"<!-- [if mso]");
}

// Which blocks go, in this order. Mixed-case spellings stay: the editor writes neither.
const std::array<std::pair<const char16_t*, const char16_t*>, 9> kRemovedBlocks = {{
    {u"<!--", u"-->"},
    {u"<xml", u"</xml>"},
    {u"<script", u"</script>"},
    {u"<XML", u"</XML>"},
    {u"<SCRIPT", u"</SCRIPT>"},
    {u"<noscript", u"</noscript>"},
    {u"<NOSCRIPT", u"</NOSCRIPT>"},
    {u"<title>", u"</title>"},
    {u"<TITLE>", u"</TITLE>"},
}};

void UnwrapStyleSheet(QString& html)
{
    const QString open = QStringLiteral("<style>\n<!--");
    const QString close = QStringLiteral("-->\n</style>");
    const qsizetype first = html.indexOf(open);
    const qsizetype last = html.indexOf(close);
    if (first >= 0 && last >= 0 && first < last)
        html.replace(open, QStringLiteral("<style>")).replace(close, QStringLiteral("</style>"));
}

void CollapseBlankRuns(QString& tag)
{
    QString collapsed;
    collapsed.reserve(tag.size());
    for (const QChar c : std::as_const(tag))
        if (c != u' ' || !collapsed.endsWith(u' '))
            collapsed += c;
    collapsed.replace(QStringLiteral(" >"), QStringLiteral(">"));
    tag = collapsed;
}

// The style's size in a plain attribute: "50%" stays a percentage, "120px" becomes 120.
void TakeStyleSize(QString& tag, const QString& attribute, const QString& value, const QString& styleValue)
{
    const QString old = attribute + value;
    if (styleValue.contains(u'%'))
        tag.replace(old, attribute + u'"' + styleValue.trimmed() + u'"');
    if (styleValue.contains(QStringLiteral("px")))
        tag.replace(old,
                    attribute + u'"' + QString(styleValue).remove(QStringLiteral("px")).trimmed() + u'"');
}

QString FixImageTag(const QString& original)
{
    const QString style = GetStyleAttribute(original);
    if (style.isEmpty())
        return original;
    const QString width = GetAttributeValue(original, QStringLiteral("width="));
    const QString height = GetAttributeValue(original, QStringLiteral("height="));
    const QString styleHeight = GetStyleValue(style, QStringLiteral("height:"));
    const QString styleWidth = GetStyleValue(style, QStringLiteral("width:"));

    QString tag = original;
    if (!width.isEmpty() && !styleWidth.isEmpty())
        TakeStyleSize(tag, QStringLiteral("width="), width, styleWidth);
    if (!height.isEmpty()) {
        if (styleHeight.isEmpty())
            tag.replace(QStringLiteral("height=") + height, QStringLiteral(" "));
        else
            TakeStyleSize(tag, QStringLiteral("height="), height, styleHeight);
    }
    CollapseBlankRuns(tag);
    return tag;
}

} // namespace

QString GetAttributeValue(const QString& text, const QString& key)
{
    return ValueAfter(text, key, u" >");
}

QString GetStyleAttribute(const QString& text)
{
    return ValueAfter(text, QStringLiteral("style=\""), u"\">");
}

QString GetStyleValue(const QString& text, const QString& key)
{
    return ValueAfter(text, key, u";>\"");
}

QString RemoveBlocks(const QString& text, const QString& opening, const QString& closing)
{
    if (opening.isEmpty() || closing.isEmpty())
        return text;
    // `rest` holds what is still to be searched from `pos` on, `kept` what is done. After a removal the
    // last few kept characters go back in front of the rest, so that an opening formed across the gap
    // is found, as it would be by searching the shortened text from its start.
    QString rest = text;
    QString kept;
    kept.reserve(text.size());
    const qsizetype carry = opening.size() - 1;
    qsizetype pos = 0;
    for (;;) {
        qsizetype at = rest.indexOf(opening, pos);
        while (at >= 0 && OpensMsoComment(rest, at))
            at = rest.indexOf(opening, at + 1);
        if (at < 0)
            break;
        const qsizetype close = rest.indexOf(closing, at);
        if (close < 0)
            break;
        kept += QStringView(rest).sliced(pos, at - pos);
        pos = close + closing.size();
        // The carried characters are written where the block stood: text already taken or removed.
        const qsizetype back = std::min(carry, kept.size());
        pos -= back;
        for (qsizetype i = 0; i < back; ++i)
            rest[pos + i] = kept[kept.size() - back + i];
        kept.chop(back);
    }
    kept += QStringView(rest).sliced(pos);
    return kept;
}

QString CleanHtml(const QString& html, bool sourceMode)
{
    const qsizetype first = html.indexOf(u'<');
    if (first < 0)
        return {};
    QString cleaned = html.mid(first);
    if (sourceMode)
        return cleaned;

    cleaned.remove(u'\r');
    if (cleaned.startsWith(QStringLiteral("<html ")) || cleaned.startsWith(QStringLiteral("<HTML "))) {
        const qsizetype end = cleaned.indexOf(u'>');
        if (end >= 0)
            cleaned.replace(0, end + 1, QStringLiteral("<html>"));
    }
    UnwrapStyleSheet(cleaned);
    for (const auto& [opening, closing] : kRemovedBlocks)
        cleaned = RemoveBlocks(cleaned, QString::fromUtf16(opening), QString::fromUtf16(closing));
    cleaned.replace(QStringLiteral("\n\n\n\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n\n\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return cleaned.trimmed();
}

void FixImageSizes(QString& html)
{
    // Each tag is fixed where it stands; an identical tag further on gets the same fix when reached.
    QString fixed;
    fixed.reserve(html.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = html.indexOf(QStringLiteral("<IMG"), pos);
        if (at < 0)
            break;
        const qsizetype end = html.indexOf(u'>', at);
        if (end < 0)
            break;
        fixed += QStringView(html).sliced(pos, at - pos);
        fixed += FixImageTag(html.mid(at, end + 1 - at));
        pos = end + 1;
    }
    if (pos == 0)
        return;
    fixed += QStringView(html).sliced(pos);
    html = fixed;
}

} // namespace calvetta::html
