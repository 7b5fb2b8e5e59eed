// Finding image references. The tags are read attribute by attribute, so a "src" inside another
// attribute's name or value is not taken for the image's source.
#include "html/image_references.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QDir>

namespace calvetta::html {

namespace {

constexpr qsizetype kLongestReference = 2083;

struct TagRule
{
    QStringView name;
    QStringView attribute;
};

constexpr std::array<TagRule, 4> kTagRules = {{
    {u"img", u"src"},
    {u"body", u"background"},
    {u"table", u"background"},
    {u"td", u"background"},
}};

constexpr std::array<std::pair<QStringView, QStringView>, 10> kImageTypes = {{
    {u"gif", u"image/gif"},
    {u"jpg", u"image/jpeg"},
    {u"jpeg", u"image/jpeg"},
    {u"tif", u"image/tiff"},
    {u"png", u"image/png"},
    {u"ief", u"image/ief"},
    {u"jpe", u"image/jpeg"},
    {u"tiff", u"image/tiff"},
    {u"xbm", u"image/x-xbitmap"},
    {u"bmp", u"image/bmp"},
}};

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsNameChar(QChar c)
{
    return !IsSpace(c) && c != u'=' && c != u'>' && c != u'/' && c != u'"' && c != u'\'' && c != u'<';
}

// The tag's name after "<" and blanks, when it is one we read; `pos` is left after the name.
const TagRule* MatchTag(QStringView html, qsizetype& pos)
{
    while (pos < html.size() && IsSpace(html[pos]))
        ++pos;
    const qsizetype begin = pos;
    while (pos < html.size() && html[pos].isLetter())
        ++pos;
    const QStringView name = html.sliced(begin, pos - begin);
    for (const TagRule& rule : kTagRules)
        if (name.compare(rule.name, Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

// Reads the attributes up to the tag's ">" (`end`), adding the value of the one wanted.
void ReadAttributes(QStringView html, qsizetype pos, qsizetype end, QStringView wanted,
                    std::vector<ImageReference>& found)
{
    while (pos < end) {
        while (pos < end && !IsNameChar(html[pos]))
            ++pos;
        const qsizetype nameBegin = pos;
        while (pos < end && IsNameChar(html[pos]))
            ++pos;
        const QStringView name = html.sliced(nameBegin, pos - nameBegin);
        while (pos < end && IsSpace(html[pos]))
            ++pos;
        if (pos >= end || html[pos] != u'=')
            continue;
        ++pos;
        while (pos < end && IsSpace(html[pos]))
            ++pos;
        qsizetype valueBegin = pos;
        qsizetype valueEnd;
        if (pos < end && (html[pos] == u'"' || html[pos] == u'\'')) {
            const QChar quote = html[pos];
            valueBegin = pos + 1;
            valueEnd = valueBegin;
            while (valueEnd < end && html[valueEnd] != quote)
                ++valueEnd;
            pos = valueEnd + 1;
        } else {
            valueEnd = valueBegin;
            while (valueEnd < end && !IsSpace(html[valueEnd]))
                ++valueEnd;
            pos = valueEnd;
        }
        if (name.compare(wanted, Qt::CaseInsensitive) == 0 && valueEnd > valueBegin)
            found.push_back({valueBegin, html.sliced(valueBegin, valueEnd - valueBegin).toString()});
    }
}

// The text of url( ... ) without its quotes and surrounding white space; `pos` is just after "(".
void ReadUrl(QStringView html, qsizetype pos, qsizetype close, std::vector<ImageReference>& found)
{
    qsizetype begin = pos;
    qsizetype end = close;
    while (begin < end && IsSpace(html[begin]))
        ++begin;
    while (end > begin && IsSpace(html[end - 1]))
        --end;
    if (end - begin >= 2 && (html[begin] == u'"' || html[begin] == u'\'') && html[end - 1] == html[begin]) {
        ++begin;
        --end;
    }
    if (end > begin)
        found.push_back({begin, html.sliced(begin, end - begin).toString()});
}

// The most characters between "&" and ";" that a reference is read with.
constexpr qsizetype kLongestReferenceName = 9;

// The named references a path may hold; a page editor writes others by number.
constexpr std::array<std::pair<QStringView, char16_t>, 6> kNamedReferences = {{
    {u"amp", u'&'},
    {u"quot", u'"'},
    {u"apos", u'\''},
    {u"lt", u'<'},
    {u"gt", u'>'},
    {u"nbsp", u'\u00A0'},
}};

// The character that the reference between "&" and ";" stands for, or none.
std::optional<char32_t> ReferencedCharacter(QStringView name)
{
    if (name.startsWith(u'#')) {
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        bool ok = false;
        const uint code = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (ok && code > 0 && code <= 0x10FFFF)
            return char32_t(code);
        return std::nullopt;
    }
    for (const auto& [key, character] : kNamedReferences)
        if (name == key)
            return char32_t(character);
    return std::nullopt;
}

} // namespace

QString DecodeCharacterReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype pos = 0;
    for (qsizetype amp = text.indexOf(u'&'); amp >= 0; amp = text.indexOf(u'&', pos)) {
        // The ";" is looked for only as far as a reference can reach, so that a run of "&" without one
        // costs no search to the end of the text each.
        const QStringView reach = QStringView(text).sliced(amp + 1).first(
            std::min<qsizetype>(kLongestReferenceName + 1, text.size() - amp - 1));
        const qsizetype semicolon = amp + 1 + reach.indexOf(u';');
        const auto character =
            semicolon > amp + 1 ? ReferencedCharacter(QStringView(text).sliced(amp + 1, semicolon - amp - 1))
                                : std::nullopt;
        if (!character) {
            decoded += QStringView(text).sliced(pos, amp + 1 - pos);
            pos = amp + 1;
            continue;
        }
        decoded += QStringView(text).sliced(pos, amp - pos);
        decoded += QString::fromUcs4(&*character, 1);
        pos = semicolon + 1;
    }
    decoded += QStringView(text).sliced(pos);
    return decoded;
}

std::vector<ImageReference> FindImageReferences(const QString& html)
{
    std::vector<ImageReference> found;
    const QStringView text(html);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == u'<') {
            qsizetype after = pos + 1;
            const TagRule* rule = MatchTag(text, after);
            if (!rule) {
                pos = after;
                continue;
            }
            const qsizetype end = text.indexOf(u'>', after);
            if (end < 0)
                break; // no tag of the rest is ever closed
            ReadAttributes(text, after, end, rule->attribute, found);
            pos = after; // a style attribute of the tag may hold url() values too
        } else if ((c == u'u' || c == u'U') && text.sliced(pos).startsWith(u"url", Qt::CaseInsensitive)) {
            qsizetype open = pos + 3;
            while (open < text.size() && text[open] == u' ')
                ++open;
            if (open >= text.size() || text[open] != u'(') {
                pos += 3;
                continue;
            }
            const qsizetype close = text.indexOf(u')', open);
            if (close < 0)
                break;
            ReadUrl(text, open + 1, close, found);
            pos = close + 1;
        } else {
            ++pos;
        }
    }
    // A tag's own url() values were found after its attribute; a value read twice counts once.
    std::stable_sort(found.begin(), found.end(), [](const ImageReference& a, const ImageReference& b) {
        return a.position < b.position;
    });
    std::vector<ImageReference> ordered;
    for (ImageReference& reference : found)
        if (ordered.empty() || reference.position >= ordered.back().position + ordered.back().text.size())
            ordered.push_back(std::move(reference));
    return ordered;
}

QString ResolveImagePath(const QString& reference, const QString& baseFile)
{
    QString path = DecodeCharacterReferences(reference);
    path.replace(QStringLiteral("%20"), QStringLiteral(" ")).replace(u'\\', u'/');
    path = path.trimmed();
    if (path.isEmpty() || path.size() > kLongestReference)
        return {};
    for (QStringView remote : {u"cid:", u"http:", u"https:", u"ftp:", u"data:"})
        if (path.contains(remote, Qt::CaseInsensitive))
            return {};

    if (path.startsWith(u"file:", Qt::CaseInsensitive)) {
        path = path.sliced(5);
        if (path.startsWith(QStringLiteral("//localhost/"), Qt::CaseInsensitive))
            path = path.sliced(11);
        else if (path.startsWith(QStringLiteral("///")))
            path = path.sliced(2);
        else if (path.startsWith(QStringLiteral("//")))
            return {}; // another machine's file
    }
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);

    const qsizetype slash = baseFile.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return QDir::cleanPath(baseFile.left(slash + 1) + path);
}

QString ImageTypeOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.indexOf(u'/', dot) >= 0)
        return {};
    const QStringView extension = QStringView(path).sliced(dot + 1);
    for (const auto& [key, type] : kImageTypes)
        if (extension.compare(key, Qt::CaseInsensitive) == 0)
            return type.toString();
    return {};
}

} // namespace calvetta::html
