// Preparing HTML for a mail body: CleanHtml removes what a mail does not need, FixImageSizes turns the
// sizes that the design view keeps in an image's style into width and height attributes. Searches are
// case-sensitive unless said otherwise; every operation takes time in proportion to its text.
#pragma once

#include <QString>

namespace calvetta::html {

// The characters after the first key up to the first blank or ">" (or the end); empty without the key.
QString GetAttributeValue(const QString& text, const QString& key);

// The characters after the first "style=\"" up to the first "\"" or ">"; empty without one.
QString GetStyleAttribute(const QString& text);

// The characters after the first key up to the first ";", ">" or "\""; empty without the key.
QString GetStyleValue(const QString& text, const QString& key);

// The text without the blocks from an opening marker through the next closing marker after it. An
// opening that begins an MSO conditional comment ("<!--[if mso]" or "<!-- [if mso]") is no block. A
// block removed can join the text around it into a new opening, which is removed in turn; an opening
// without a closing marker after it ends the removal.
QString RemoveBlocks(const QString& text, const QString& opening, const QString& closing);

// The HTML from its first "<" on (empty without one). In source mode nothing else changes. Otherwise
// carriage returns go, an "<html ...>" or "<HTML ...>" at the start becomes "<html>", a style sheet
// loses its comment wrapper, comments (but MSO ones), XML islands, scripts, noscript blocks and titles
// in lower or upper case go, runs of empty lines shrink, and the ends are trimmed.
QString CleanHtml(const QString& html, bool sourceMode);

// In every "<IMG" tag with a style attribute: a width attribute takes the style's width in % or px
// (px dropped, in double quotes), a height attribute takes the style's height likewise or is dropped
// when the style has none; then runs of blanks in the tag become one blank, so no two attributes are
// ever joined. Tags without a style stay as they are.
void FixImageSizes(QString& html);

} // namespace calvetta::html
