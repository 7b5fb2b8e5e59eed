// The small file operations that the editor's tabs share: writing bytes or text, reading an HTML file
// as bytes or as text, and a file's size. A read that fails says so, so that a caller can leave the
// message as it was.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::html {

// Writes the bytes up to the first zero byte; the file is replaced whole. False when it cannot be
// written.
bool WriteNarrowFile(const QByteArray& bytes, const QString& path);

// WriteNarrowFile for a file the user saves where they chose: a new file outside the documents folder
// gets the permissions the process's umask leaves, rather than the owner's alone.
bool ExportNarrowFile(const QByteArray& bytes, const QString& path);

// Writes the text up to its first zero character as UTF-16LE with its mark and CR LF line ends.
bool WriteUnicodeFile(const QString& text, const QString& path);

// The file's bytes with CR LF read as LF and every FrontPage editor meta line (with its line break)
// removed; nullopt when the file cannot be read.
std::optional<QByteArray> ReadHtmlFileBytes(const QString& path);

// Bytes of a page as Unicode text: a mark decides between UTF-16LE and UTF-8; without one it is
// UTF-16LE when it holds zero bytes, else UTF-8 when valid, else Windows-1252. Nothing else changes.
QString DecodeUnicodeText(const QByteArray& bytes);

// The file decoded by DecodeUnicodeText. Line ends and meta lines as ReadHtmlFileBytes; nullopt when
// the file cannot be read.
std::optional<QString> ReadHtmlFileUnicode(const QString& path);

// The size in bytes of the file at the trimmed path; 0 when the path is empty or names no file.
qint64 FileSizeOf(const QString& path);

} // namespace calvetta::html
