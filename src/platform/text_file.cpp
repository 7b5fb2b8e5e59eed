// Reading and writing the system's text files; the marks and line ends are the ones older versions wrote.
#include "platform/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace calvetta {

namespace {

constexpr char kUtf16Mark[] = "\xFF\xFE";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr auto kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An odd last byte is half a character and is dropped.
QString FromUtf16Le(QByteArrayView bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

} // namespace

QStringList SplitTextLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString DecodeTextFile(const QByteArray& bytes, Unmarked unmarked)
{
    if (bytes.startsWith(kUtf16Mark))
        return FromUtf16Le(QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(3));
    return unmarked == Unmarked::Utf16Le ? FromUtf16Le(bytes) : QString::fromUtf8(bytes);
}

std::optional<QString> ReadTextFile(const QString& path, Unmarked unmarked)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeTextFile(file.readAll(), unmarked);
}

std::optional<QStringList> ReadTextLines(const QString& path)
{
    auto text = ReadTextFile(path);
    if (!text)
        return std::nullopt;
    return SplitTextLines(*text);
}

QByteArray EncodeTextFile(const QString& text)
{
    QByteArray bytes(kUtf16Mark, 2);
    // QString holds UTF-16 in the machine's byte order, which is little-endian on every target we build.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteFileAtomically(path, bytes, NewFileAccess::Private);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, NewFileAccess access)
{
    QSaveFile file(path);
    const bool existed = QFileInfo::exists(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!existed && access == NewFileAccess::Private)
        file.setPermissions(kPrivateFile);
    // A full disk or a file size limit can take part of the bytes without an error; the size on disk
    // tells, and a short file must never take the old one's place.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray EncodeTextLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return EncodeTextFile(text);
}

bool WriteTextLines(const QString& path, const QStringList& lines)
{
    return WriteFileAtomically(path, EncodeTextLines(lines));
}

bool AppendTextLine(const QString& path, const QString& line)
{
    QFile file(path);
    // A new file is private from its first moment, not after a change of mode.
    // Unbuffered, so that a write that fails has failed here and not in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kPrivateFile))
        return false;
    QByteArray bytes = EncodeTextFile(line + QLatin1String("\r\n"));
    const qint64 before = file.size();
    if (before > 0)
        bytes.remove(0, 2); // the mark stands only at the start of the file
    if (file.write(bytes) == bytes.size())
        return true;
    file.resize(before);
    return false;
}

} // namespace calvetta
