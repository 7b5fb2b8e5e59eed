// Plain text from the HTML of received mail, for the returned-mail checks that read phrases in it.
// libxml2's HTML parser reads anything (it recovers from broken markup, fetches nothing, and stops
// nesting at 256 levels), and the text is collected without recursion, so hostile markup costs
// neither stack nor much time.
//
// Line breaks come from <br> and block elements, entities are decoded, scripts, styles and the head
// are dropped, and runs of white space outside <pre> become one blank. Lines up to the line width stay
// whole; longer ones are wrapped at a blank before the width, or cut at the width.
#pragma once

#include <optional>

#include <QString>

namespace calvetta::mail {

class KitHtmlToText
{
public:
    static constexpr int kDefaultLineWidth = 80;

    int LineWidth() const { return m_lineWidth; }
    void SetLineWidth(int width) { m_lineWidth = width; } // 0 or less: no wrapping

    // The text; nullopt when the parser makes no document of non-empty input.
    std::optional<QString> ToText(const QString& html) const;

private:
    int m_lineWidth = kDefaultLineWidth;
};

} // namespace calvetta::mail
