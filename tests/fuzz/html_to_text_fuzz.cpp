// Feeds arbitrary text to the kit's HTML to text conversion at the line widths its callers use: none,
// a mail line, and the web form reader's unwrapped lines. Any crash, leak or undefined behaviour is a
// fault.
#include "mail/kit/html_to_text.h"

#include <cstddef>
#include <cstdint>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    calvetta::mail::KitHtmlToText converter;
    for (const int width : {0, 76, 4096}) {
        converter.SetLineWidth(width);
        converter.ToText(html);
    }
    return 0;
}
