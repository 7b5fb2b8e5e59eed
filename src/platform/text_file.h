// The system's text files: UTF-16LE with a byte-order mark and CR LF line ends. Reading also
// accepts a UTF-8 mark, and a file without a mark is taken as UTF-8 unless the caller says that its
// format is UTF-16LE throughout. Lines are always read whole.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta {

// What a file without a byte-order mark holds. Most of the system's files are edited by hand as well and
// are taken as UTF-8; message files were always UTF-16LE, mark or no mark.
enum class Unmarked
{
    Utf8,
    Utf16Le,
};

// Decodes the bytes of a text file by its mark (UTF-16LE, UTF-8), or as the caller says without one.
QString DecodeTextFile(const QByteArray& bytes, Unmarked unmarked = Unmarked::Utf8);

// The lines of a decoded text without their line ends (LF or CR LF); a final line end starts no line.
QStringList SplitTextLines(const QString& text);

// The lines, each ended by CR LF, as a writer stores them.
QByteArray EncodeTextLines(const QStringList& lines);

// The file's lines without their line ends; nullopt when it cannot be read.
std::optional<QStringList> ReadTextLines(const QString& path);

// The file's whole text; nullopt when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path, Unmarked unmarked = Unmarked::Utf8);

// UTF-16LE with its mark, as every writer stores text.
QByteArray EncodeTextFile(const QString& text);

// Replaces the file with the lines, each ended by CR LF. The new file appears under its name only
// when complete: a crash leaves the old file or the new one. Mode 0600 for a new file.
bool WriteTextLines(const QString& path, const QStringList& lines);

// Appends one line and CR LF, creating the file with its mark when missing. False when the whole line
// could not be written (a full disk): the file is then cut back to what it held, so that no half line
// runs into the next one.
bool AppendTextLine(const QString& path, const QString& line);

// Replaces a file atomically with the bytes given (temporary file, fsync, rename).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Who may read a file that the write creates: its owner alone (as above), or whoever the process's
// umask lets. A file that exists keeps its permissions either way.
enum class NewFileAccess
{
    Private,
    Umask,
};
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, NewFileAccess access);

} // namespace calvetta
