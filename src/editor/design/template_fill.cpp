// The placeholders are one table built from the text numbers; filling walks it in order, because a
// later placeholder may only appear once an earlier one has been filled in.
#include "editor/design/template_fill.h"

#include "html/html_cleaning.h"
#include "html/page_reader.h"
#include "texts/editor_texts.h"

#include <span>
#include <vector>

namespace calvetta::editor {
namespace {

struct Replacement
{
    QString token;
    QString value;
};
using Replacements = std::vector<Replacement>;

// The texts that the placeholders are made of. Numbered texts follow one another, so text n of a run
// is its first text's number plus n (or 2n where headings and texts alternate).
namespace t {
constexpr int Of(Text text)
{
    return static_cast<int>(text);
}
constexpr int kTitle = Of(Text::TemplateTitle);
constexpr int kHeadingBefore = Of(Text::TemplateHeading1) - 2;
constexpr int kTextBefore = Of(Text::TemplateText1) - 2;
constexpr int kTableContentBefore = Of(Text::TemplateTable1) - 1;
constexpr int kShortTextBefore = Of(Text::TemplateShortText1) - 1;
constexpr int kTableOpen = Of(Text::TemplateTableOpen);
constexpr int kTableClose = Of(Text::TemplateTableClose);
constexpr int kTable300Open = Of(Text::TemplateTable300Open);
constexpr int kTable200Open = Of(Text::TemplateTable200Open);
constexpr int kTable400Open = Of(Text::TemplateTable400Open);
constexpr int kColumnLeftOpen = Of(Text::TemplateColumnLeftOpen);
constexpr int kColumnRightOpen = Of(Text::TemplateColumnRightOpen);
constexpr int kColumnClose = Of(Text::TemplateColumnClose);
constexpr int kUnsubscribeLine = Of(Text::TemplateUnsubscribeLine);
constexpr int kInfoLine = Of(Text::TemplateInfoLine);
constexpr int kFooterRow = Of(Text::TemplateFooterRow);
constexpr int kFooterRowSpan2 = Of(Text::TemplateFooterRowSpan2);
constexpr int kFooterRowSpan3 = Of(Text::TemplateFooterRowSpan3);
constexpr int kFooterTable = Of(Text::TemplateFooterTable);
static_assert(Of(Text::TemplateHeading8) == kHeadingBefore + 16 &&
              Of(Text::TemplateText8) == kTextBefore + 16);
static_assert(Of(Text::TemplateTable8) == kTableContentBefore + 8);
static_assert(Of(Text::TemplateShortText8) == kShortTextBefore + 8);
// The static style sheet holds the fixed-width rules where the responsive one has its small-screen rules.
constexpr int kStaticCss[] = {Of(Text::TemplateCssBody),       Of(Text::TemplateCssTables),
                              Of(Text::TemplateCssImages),     Of(Text::TemplateCssHeadings),
                              Of(Text::TemplateCssParagraphs), Of(Text::TemplateCssLinks),
                              Of(Text::TemplateCssFixedWidth), Of(Text::TemplateCssFooter)};
constexpr int kResponsiveCss[] = {Of(Text::TemplateCssBody),         Of(Text::TemplateCssTables),
                                  Of(Text::TemplateCssImages),       Of(Text::TemplateCssHeadings),
                                  Of(Text::TemplateCssParagraphs),   Of(Text::TemplateCssLinks),
                                  Of(Text::TemplateCssSmallScreens), Of(Text::TemplateCssFooter)};
} // namespace t

constexpr int kNumberedPlaceholders = 8;

QString Joined(const storage::LanguageTexts& texts, std::span<const int> numbers)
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
    const QString staticCss = Joined(texts, t::kStaticCss);
    Replacements table{
        {QStringLiteral("[#DEFAULTCSSSTATIC#]"), staticCss},
        {QStringLiteral("[#DEFAULTCSSRESP#]"), Joined(texts, t::kResponsiveCss)},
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
