// Feeds arbitrary bytes to the readers of HTML pages in any character set: the head's declaration and
// the decoding it chooses, the page kept whole, Unicode and system text, and the same bytes read as a
// file. Any crash, leak or undefined behaviour is a fault.
#include "fuzz_files.h"
#include "html/file_helpers.h"
#include "html/page_reader.h"

#include <cstddef>
#include <cstdint>

#include <QByteArrayView>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvetta::html;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadHtmlWithCharset(bytes);
    DecodeHtmlPage(bytes);
    DecodeHtmlPageIntact(bytes);
    DecodeAsSystemText(bytes);
    DecodeUnicodeText(bytes.toByteArray());

    const QString path = calvetta::fuzz::WriteInput(QStringLiteral("page.html"), data, size);
    ReadHtmlPage(path);
    ReadHtmlFileBytes(path);
    return 0;
}
