// The editor's file helpers. Text modes of the old run time are done by hand: CR LF becomes LF on
// reading, LF becomes CR LF on writing Unicode text.
#include "html/file_helpers.h"

#include "html/page_reader.h"
#include "platform/paths.h"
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

} // namespace

bool WriteNarrowFile(const QByteArray& bytes, const QString& path)
{
    const qsizetype zero = bytes.indexOf('\0');
    return WriteFileAtomically(path, zero < 0 ? bytes : bytes.left(zero));
}

bool ExportNarrowFile(const QByteArray& bytes, const QString& path)
{
    // What the user saves elsewhere is theirs to share; the documents folder holds the settings and
    // the lists' data, which stay the owner's alone.
    const bool inDocuments = QFileInfo(path).absoluteFilePath().startsWith(DocumentsFolder());
    const qsizetype zero = bytes.indexOf('\0');
    return WriteFileAtomically(path, zero < 0 ? bytes : bytes.left(zero),
                               inDocuments ? NewFileAccess::Private : NewFileAccess::Umask);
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

QString DecodeUnicodeText(const QByteArray& bytes)
{
    const bool marked = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xEF\xBB\xBF");
    // Without a mark only zero bytes show UTF-16: a page of another code page has none.
    return marked                 ? DecodeTextFile(bytes)
           : bytes.contains('\0') ? DecodeTextFile(bytes, Unmarked::Utf16Le)
                                  : DecodeAsSystemText(bytes);
}

std::optional<QString> ReadHtmlFileUnicode(const QString& path)
{
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    QString text = DecodeUnicodeText(*bytes);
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
