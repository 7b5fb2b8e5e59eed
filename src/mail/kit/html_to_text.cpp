#include "mail/kit/html_to_text.h"

#include <cstring>
#include <libxml/HTMLparser.h>
#include <memory>
#include <mutex>

#include <QStringList>

namespace calvetta::mail {
namespace {

constexpr int kParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

enum class Break
{
    None,
    Line,
    Paragraph,
};

// Elements that stand on lines of their own; the paragraph kinds leave an empty line around them.
constexpr std::pair<const char*, Break> kBlockElements[] = {
    {"p", Break::Paragraph},     {"h1", Break::Paragraph},
    {"h2", Break::Paragraph},    {"h3", Break::Paragraph},
    {"h4", Break::Paragraph},    {"h5", Break::Paragraph},
    {"h6", Break::Paragraph},    {"blockquote", Break::Paragraph},
    {"pre", Break::Paragraph},   {"table", Break::Paragraph},
    {"ul", Break::Paragraph},    {"ol", Break::Paragraph},
    {"dl", Break::Paragraph},    {"div", Break::Line},
    {"li", Break::Line},         {"tr", Break::Line},
    {"dt", Break::Line},         {"dd", Break::Line},
    {"hr", Break::Line},         {"address", Break::Line},
    {"section", Break::Line},    {"article", Break::Line},
    {"header", Break::Line},     {"footer", Break::Line},
    {"nav", Break::Line},        {"aside", Break::Line},
    {"main", Break::Line},       {"form", Break::Line},
    {"fieldset", Break::Line},   {"figure", Break::Line},
    {"figcaption", Break::Line}, {"caption", Break::Line},
    {"center", Break::Line},
};

// Elements whose content nobody reads as text.
constexpr const char* kDroppedElements[] = {"head", "script", "style", "template", "title"};

bool NameIs(const xmlNode* node, const char* name)
{
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

Break BreakOf(const xmlNode* node)
{
    for (const auto& [name, kind] : kBlockElements) {
        if (NameIs(node, name))
            return kind;
    }
    return Break::None;
}

bool IsDropped(const xmlNode* node)
{
    for (const char* name : kDroppedElements) {
        if (NameIs(node, name))
            return true;
    }
    return false;
}

bool IsCell(const xmlNode* node)
{
    return NameIs(node, "td") || NameIs(node, "th");
}

bool IsCollapsible(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QChar(0x00a0);
}

// Collects text with breaks that are only written once text follows them, so that empty elements and
// runs of blocks leave no stacks of empty lines.
class TextBuilder
{
public:
    void AddText(const QString& text, bool preformatted)
    {
        for (const QChar c : text) {
            if (preformatted) {
                if (c != QLatin1Char('\r'))
                    Put(c == QChar(0x00a0) ? QLatin1Char(' ') : c);
            } else if (IsCollapsible(c)) {
                m_pendingBlank = true;
            } else {
                if (m_pendingBlank && !AtLineStart())
                    Put(QLatin1Char(' '));
                Put(c);
            }
        }
    }

    void AddBreak(Break kind)
    {
        if (kind == Break::None)
            return;
        if (kind > m_pendingBreak)
            m_pendingBreak = kind;
        m_pendingBlank = false;
    }

    void AddLineBreak() { Put(QLatin1Char('\n')); }

    void AddBlank() { m_pendingBlank = true; }

    QString Text() const { return m_text; }

private:
    bool AtLineStart() const { return m_text.isEmpty() || m_text.endsWith(QLatin1Char('\n')); }

    void Put(QChar c)
    {
        if (m_pendingBreak != Break::None && !m_text.isEmpty()) {
            if (!m_text.endsWith(QLatin1Char('\n')))
                m_text += QLatin1Char('\n');
            if (m_pendingBreak == Break::Paragraph && !m_text.endsWith(QLatin1String("\n\n")))
                m_text += QLatin1Char('\n');
        }
        m_pendingBreak = Break::None;
        m_text += c;
        m_pendingBlank = false;
    }

    QString m_text;
    Break m_pendingBreak = Break::None;
    bool m_pendingBlank = false;
};

// Walks the tree in document order with parent links: no recursion, whatever the depth.
QString CollectText(xmlDoc* document)
{
    TextBuilder builder;
    int preformatted = 0;
    auto enter = [&](xmlNode* node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            builder.AddText(QString::fromUtf8(reinterpret_cast<const char*>(node->content)),
                            preformatted > 0);
            return false;
        }
        if (node->type != XML_ELEMENT_NODE || IsDropped(node))
            return false;
        if (NameIs(node, "br")) {
            builder.AddLineBreak();
            return false;
        }
        builder.AddBreak(BreakOf(node));
        if (NameIs(node, "pre"))
            ++preformatted;
        return node->children != nullptr;
    };
    auto leave = [&](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE)
            return;
        builder.AddBreak(BreakOf(node));
        if (NameIs(node, "pre"))
            --preformatted;
        if (IsCell(node))
            builder.AddBlank();
    };

    xmlNode* node = document->children;
    while (node) {
        if (enter(node)) {
            node = node->children;
            continue;
        }
        // An element without children ends where it starts: an empty <pre> must not last for ever.
        leave(node);
        // Past a leaf or a dropped element: leave every element whose last child this was.
        while (node && !node->next) {
            node = node->parent;
            if (!node || node == reinterpret_cast<xmlNode*>(document))
                return builder.Text();
            leave(node);
        }
        if (node)
            node = node->next;
    }
    return builder.Text();
}

// Each line trimmed at its end, and wrapped at the width when longer. The rest of a line is a view,
// never a copy: a line of megabytes without a blank is cut thousands of times.
QString Wrapped(const QString& text, int width)
{
    QStringList lines;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        while (width > 0 && line.size() > width) {
            const qsizetype blank = line.first(width + 1).lastIndexOf(QLatin1Char(' '));
            const qsizetype cut = blank > 0 ? blank : width;
            lines << line.first(cut).toString();
            line = line.sliced(blank > 0 ? cut + 1 : cut);
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line.toString();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

struct FreeDocument
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

} // namespace

std::optional<QString> KitHtmlToText::ToText(const QString& html) const
{
    if (html.isEmpty())
        return QString();
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    const QByteArray utf8 = html.toUtf8();
    const std::unique_ptr<xmlDoc, FreeDocument> document(
        htmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kParseOptions));
    if (!document)
        return std::nullopt;
    return Wrapped(CollectText(document.get()), m_lineWidth);
}

} // namespace calvetta::mail
