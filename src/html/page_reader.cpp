// The page reader. The searches run on an upper-cased copy of the bytes, so tag and character-set
// names match in any case; every replacement is one pass over the text, so a big page stays cheap.
#include "html/page_reader.h"

#include "html/file_helpers.h"

#include <array>

#include <QStringDecoder>

namespace calvetta::html {

namespace {

// The character sets a head may declare, in the order they are looked for; the last one found wins,
// so a head that says ISO-8859-15 (and so also holds ISO-8859-1) is read as ISO-8859-15.
constexpr std::array<const char*, 27> kCharsets = {
    "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
    "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-13",  "ISO-8859-15",  "WINDOWS-1250",
    "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256",
    "WINDOWS-1257", "WINDOWS-1258", "US-ASCII",     "SHIFT_JIS",    "EUC-JP",       "GB2312",
    "BIG5",         "KOI8-R",       "WINDOWS-874",
};

// The spellings of "charset=" around which a declaration is rewritten; %1 is the name.
constexpr std::array<const char*, 8> kDeclarations = {
    "harset= %1\"", "harset =%1\"", "harset=%1\"", "harset = %1\"",
    "HARSET= %1\"", "HARSET =%1\"", "HARSET=%1\"", "HARSET = %1\"",
};

QString DecodeAs(const char* charset, QByteArrayView bytes)
{
    auto decoder = QStringDecoder(charset, QStringDecoder::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    return decoder(bytes);
}

const char* DeclaredCharset(const QByteArray& head)
{
    const char* found = nullptr;
    for (const char* name : kCharsets)
        if (head.contains(name))
            found = name;
    return found;
}

void RewriteDeclaration(QString& text, const char* charset)
{
    const QString lower = QString::fromLatin1(charset).toLower();
    QString titled = lower;
    titled.replace(QStringLiteral("win"), QStringLiteral("Win"))
        .replace(QStringLiteral("iso"), QStringLiteral("Iso"));
    const QString utf8 = QStringLiteral("harset=utf-8\"");
    for (const QString& name : {lower, lower.toUpper(), titled})
        for (const char* declaration : kDeclarations)
            text.replace(QString::fromLatin1(declaration).arg(name), utf8);
}

} // namespace

// Pages without a declaration were written on some machine in its own code page; ours is UTF-8, and
// Windows-1252 is what the others most often were.
QString DecodeAsSystemText(QByteArrayView bytes)
{
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    return utf8.hasError() ? DecodeAs("windows-1252", bytes) : text;
}

namespace {

// What becomes of bytes that are not valid UTF-8 under a head that says UTF-8.
enum class BadUtf8
{
    Replaced,      // each bad sequence turns into a replacement character
    DecodedLegacy, // the page is decoded with a legacy set instead
};

DecodedPage Decode(QByteArrayView bytes, BadUtf8 bad)
{
    QByteArray upper = bytes.toByteArray().toUpper();
    for (int pass = 0; pass < 3; ++pass)
        upper.replace("< ", "<");
    qsizetype headEnd = upper.indexOf("<BODY");
    if (headEnd < 0)
        headEnd = upper.indexOf("/HEAD");
    if (headEnd < 0)
        return {};
    const QByteArray head = upper.left(headEnd);
    const char* charset = DeclaredCharset(head);
    if (head.contains("UTF-8")) {
        auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8(bytes);
        if (!utf8.hasError() || bad == BadUtf8::Replaced)
            return {text, {}};
        // A head that names both had a declaration added beside the old one, which still tells how the
        // bytes were written.
        if (!charset)
            return {DecodeAs("windows-1252", bytes), {}};
    }
    if (!charset)
        return {DecodeAsSystemText(bytes), {}};
    return {DecodeAs(charset, bytes), QString::fromLatin1(charset)};
}

} // namespace

DecodedPage DecodeHtmlPage(QByteArrayView bytes)
{
    return Decode(bytes, BadUtf8::Replaced);
}

DecodedPage DecodeHtmlPageIntact(QByteArrayView bytes)
{
    return Decode(bytes, BadUtf8::DecodedLegacy);
}

QString ReadHtmlWithCharset(QByteArrayView bytes)
{
    DecodedPage page = DecodeHtmlPage(bytes);
    if (page.declared.isEmpty())
        return page.text;
    for (int pass = 0; pass < 5; ++pass)
        page.text.replace(QStringLiteral("  "), QStringLiteral(" "));
    RewriteDeclaration(page.text, page.declared.toLatin1().constData());
    return page.text;
}

std::optional<QString> ReadHtmlPage(const QString& path)
{
    const auto bytes = ReadHtmlFileBytes(path);
    if (!bytes)
        return std::nullopt;
    QString text = ReadHtmlWithCharset(*bytes);
    if (!text.isEmpty())
        return text;

    auto unicode = ReadHtmlFileUnicode(path);
    if (!unicode)
        return std::nullopt;
    for (const char* declared : {"charset=unicode", "charset=UNICODE", "Charset=unicode", "Charset=UNICODE"})
        for (const char* end : {"\">", "\" />"})
            unicode->replace(QLatin1StringView(declared) + QLatin1StringView(end),
                             QStringLiteral("charset=utf-8") + QLatin1StringView(end));
    return unicode;
}

} // namespace calvetta::html
