// Feeds arbitrary text to the HTML operations of a message body: cleaning in both modes, image sizes,
// block removal, the image references and the local files they name, and the embedding of the one
// image file that lies beside the page. Any crash, leak or undefined behaviour is a fault.
#include "fuzz_files.h"
#include "html/embedded_images.h"
#include "html/html_cleaning.h"
#include "html/image_references.h"
#include "html/page_reader.h"

#include <cstddef>
#include <cstdint>

#include <QByteArrayView>

namespace {

// A page beside one small image, so that a reference to "logo.png" resolves to a file.
QString PagePath()
{
    static const QString page = [] {
        const std::uint8_t image[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        calvetta::fuzz::WriteInput(QStringLiteral("logo.png"), image, sizeof image);
        return calvetta::fuzz::FolderPath(QStringLiteral("page.html"));
    }();
    return page;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvetta::html;
    const QString html =
        DecodeAsSystemText(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    CleanHtml(html, false);
    CleanHtml(html, true);
    QString sized = html;
    FixImageSizes(sized);
    RemoveBlocks(html, QStringLiteral("<!--"), QStringLiteral("-->"));
    GetStyleValue(GetStyleAttribute(html), QStringLiteral("width:"));
    GetAttributeValue(html, QStringLiteral("src="));

    const QString page = PagePath();
    for (const ImageReference& reference : FindImageReferences(html)) {
        DecodeCharacterReferences(reference.text);
        ImageTypeOf(ResolveImagePath(reference.text, page));
    }
    calvetta::storage::CTmsgMessage message;
    EmbedLocalImages(html, message, page);
    ApplyEmbeddedImages(html, message, page);
    return 0;
}
