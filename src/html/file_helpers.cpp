// The editor's file helpers. Text modes of the old run time are done by hand: CR LF becomes LF on
// reading, LF becomes CR LF on writing Unicode text.
#include "html/file_helpers.h"

#include "platform/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace calvetta::html {

namespace {

// What an old page editor put into every page it saved; a mail has no use for it.
constexpr char kFrontPageMeta[] = "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">\n";

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool IsPlainUtf8(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

bool WriteNarrowFile(const QByteArray& bytes, const QString& path)
{
    const qsizetype zero = bytes.indexOf('\0');
    return WriteFileAtomically(path, zero < 0 ? bytes : bytes.left(zero));
}

bool WriteUnicodeFile(const QString& text, const QString& path)
{
    const qsizetype zero = text.indexOf(QChar(0));
    QString lines = zero < 0 ? text : text.left(zero);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return WriteFileAtomically(path, EncodeTextFile(lines));
}

std::optional<QByteArray> ReadHtmlFileBytes(const QString& path)
{
    auto bytes = ReadWholeFile(path);
    if (bytes)
        bytes->replace("\r\n", "\n").replace(kFrontPageMeta, "");
    return bytes;
}

std::optional<QString> ReadHtmlFileUnicode(const QString& path)
{
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    const bool marked = bytes->startsWith("\xFF\xFE") || bytes->startsWith("\xEF\xBB\xBF");
    const Unmarked unmarked = marked || IsPlainUtf8(*bytes) ? Unmarked::Utf8 : Unmarked::Utf16Le;
    QString text = DecodeTextFile(*bytes, unmarked);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).remove(QLatin1StringView(kFrontPageMeta));
    return text;
}

qint64 FileSizeOf(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const QFileInfo info(trimmed);
    return info.isFile() ? info.size() : 0;
}

} // namespace calvetta::html
