// The placeholders are one table built from the text numbers; filling walks it in order, because a
// later placeholder may only appear once an earlier one has been filled in.
#include "editor/design/template_fill.h"

#include "html/html_cleaning.h"
#include "html/page_reader.h"

#include <vector>

namespace calvetta::editor {
namespace {

struct Replacement
{
    QString token;
    QString value;
};
using Replacements = std::vector<Replacement>;

// The texts that the placeholders are made of, by number.
namespace t {
constexpr int kTitle = 2500;
constexpr int kHeadingBefore = 2499; // heading n is 2499 + 2n
constexpr int kTextBefore = 2500;    // text n is 2500 + 2n
constexpr int kTableContentBefore = 2559;
constexpr int kShortTextBefore = 2599;
constexpr int kTableOpen = 2568;
constexpr int kTableClose = 2569;
constexpr int kTable300Open = 2570;
constexpr int kTable200Open = 2571;
constexpr int kTable400Open = 2572;
constexpr int kColumnLeftOpen = 2580;
constexpr int kColumnRightOpen = 2581;
constexpr int kColumnClose = 2583;
constexpr int kUnsubscribeLine = 2550;
constexpr int kInfoLine = 2555;
constexpr int kFooterRow = 2551;
constexpr int kFooterRowSpan2 = 2552;
constexpr int kFooterRowSpan3 = 2553;
constexpr int kFooterTable = 2554;
} // namespace t

constexpr int kNumberedPlaceholders = 8;

QString Joined(const storage::LanguageTexts& texts, std::initializer_list<int> numbers)
{
    QStringList lines;
    for (int number : numbers)
        lines << texts.At(number);
    return lines.join(QLatin1Char('\n'));
}

QString Numbered(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

Replacements DesignReplacements(const storage::LanguageTexts& texts)
{
    const auto T = [&texts](int number) { return texts.At(number); };
    const QString staticCss = Joined(texts, {2590, 2591, 2592, 2593, 2594, 2595, 2598, 2597});
    Replacements table{
        {QStringLiteral("[#DEFAULTCSSSTATIC#]"), staticCss},
        {QStringLiteral("[#DEFAULTCSSRESP#]"),
         Joined(texts, {2590, 2591, 2592, 2593, 2594, 2595, 2596, 2597})},
        {QStringLiteral("[#DEFAULTCSSRESPFW#]"), staticCss},
        {QStringLiteral("[#TEMPLATEITLE#]"), T(t::kTitle)},
    };
    for (int n = 1; n <= kNumberedPlaceholders; ++n) {
        table.push_back({Numbered("[#TEMPLATEHEADING%1#]", n), T(t::kHeadingBefore + 2 * n)});
        table.push_back({Numbered("[#TEMPLATETEXT%1#]", n), T(t::kTextBefore + 2 * n)});
    }
    // One row of the table per kind of block, each for n = 1 to 8.
    struct Block
    {
        const char* pattern;
        int open;
        int contentBefore;
        int contentStep;
        int close;
    };
    static constexpr Block kBlocks[] = {
        {"[#TEMPLATETEXTS%1#]", 0, t::kShortTextBefore, 1, 0},
        {"[#TEMPLATETABLE%1#]", t::kTableOpen, t::kTableContentBefore, 1, t::kTableClose},
        {"[#TEMPLATETABLE%1-300#]", t::kTable300Open, t::kShortTextBefore, 1, t::kTableClose},
        {"[#TEMPLATETABLE%1-L300#]", t::kTable300Open, t::kTextBefore, 2, t::kTableClose},
        {"[#TEMPLATETABLE%1-200#]", t::kTable200Open, t::kShortTextBefore, 1, t::kTableClose},
        {"[#TEMPLATETABLE%1-L200#]", t::kTable200Open, t::kTextBefore, 2, t::kTableClose},
        {"[#TEMPLATETABLE%1-400#]", t::kTable400Open, t::kTableContentBefore, 1, t::kTableClose},
        {"[#TEMPLATETABLE%1-L400#]", t::kTable400Open, t::kTextBefore, 2, t::kTableClose},
        {"[#TEMPLATE-RESP-L%1#]", t::kColumnLeftOpen, t::kShortTextBefore, 1, t::kColumnClose},
        {"[#TEMPLATE-RESP-R%1#]", t::kColumnRightOpen, t::kShortTextBefore, 1, t::kColumnClose},
    };
    for (const Block& block : kBlocks)
        for (int n = 1; n <= kNumberedPlaceholders; ++n) {
            QString value = T(block.contentBefore + block.contentStep * n);
            if (block.open)
                value = T(block.open) + value + T(block.close);
            table.push_back({Numbered(block.pattern, n), value});
        }
    return table;
}

// The five forms of a footer line: a row of a one-, two- or three-column table, a paragraph, and a
// table of its own.
Replacements FooterReplacements(const storage::LanguageTexts& texts, const char* kind, int line, bool keep)
{
    const auto T = [&texts](int number) { return texts.At(number); };
    const QString text = T(line);
    const QString rowEnd = QStringLiteral("</TD></TR>");
    const QString prefix = QStringLiteral("[#TEMPLATE") + QLatin1String(kind);
    Replacements table{
        {prefix + QStringLiteral("NOSPAN#]"), T(t::kFooterRow) + text + rowEnd},
        {prefix + QStringLiteral("SPAN2#]"), T(t::kFooterRowSpan2) + text + rowEnd},
        {prefix + QStringLiteral("SPAN3#]"), T(t::kFooterRowSpan3) + text + rowEnd},
        {prefix + QStringLiteral("NOTR#]"), QStringLiteral("<p>") + text + QStringLiteral("</p>")},
        {prefix + QStringLiteral("TABLE#]"), T(t::kFooterTable) + text + rowEnd + QStringLiteral("</table>")},
    };
    if (!keep)
        for (Replacement& replacement : table)
            replacement.value.clear();
    return table;
}

void Apply(QString& html, const Replacements& replacements)
{
    for (const Replacement& replacement : replacements)
        html.replace(replacement.token, replacement.value);
}

} // namespace

bool IsDesignTemplatePath(const QString& path)
{
    return path.contains(QLatin1String("templates/AT-"), Qt::CaseInsensitive);
}

QString FillTemplatePlaceholders(QString html, const storage::LanguageTexts& texts, bool designTemplate,
                                 bool unsubscribeBlock, bool infoBlock)
{
    if (designTemplate)
        Apply(html, DesignReplacements(texts));
    Apply(html, FooterReplacements(texts, "UNSUB", t::kUnsubscribeLine, unsubscribeBlock));
    Apply(html, FooterReplacements(texts, "INFO", t::kInfoLine, infoBlock));
    return html;
}

std::optional<QString> PrepareTemplateHtml(const QString& path, const storage::LanguageTexts& texts,
                                           bool sourceMode, bool unsubscribeBlock, bool infoBlock)
{
    const auto page = html::ReadHtmlPage(path);
    if (!page || page->isEmpty())
        return std::nullopt;
    return FillTemplatePlaceholders(html::CleanHtml(*page, sourceMode), texts, IsDesignTemplatePath(path),
                                    unsubscribeBlock, infoBlock);
}

} // namespace calvetta::editor
