// Reading an HTML page that may be in any character set: the head's declaration decides how the bytes
// are decoded, and a declaration that named a character set is rewritten to utf-8, since the text is
// kept and sent as UTF-8 from then on.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::html {

// Decodes a page. The head is what stands before the first "<BODY" (or, without one, "/HEAD"), found
// without regard to case and to blanks after "<"; without either the result is empty. A head that
// holds "UTF-8" decodes as UTF-8; else the last character set of the known names that the head holds
// decodes the page, runs of blanks shrink to one and its "charset=<name>\"" becomes
// "charset=utf-8\""; a head naming none decodes as this system's text (UTF-8 when valid, else
// Windows-1252). Never fails.
QString ReadHtmlWithCharset(QByteArrayView bytes);

// A page decoded as ReadHtmlWithCharset decodes it, its text left as the bytes had it: no blank goes and
// no declaration changes. `declared` is the known name that chose the decoder, empty when the head says
// UTF-8 or names none. Without a head the text is empty.
struct DecodedPage
{
    QString text;
    QString declared;
};
DecodedPage DecodeHtmlPage(QByteArrayView bytes);

// DecodeHtmlPage for a page that must come back whole: when its head says UTF-8 but its bytes are not
// valid UTF-8, they are decoded with the known name the head also holds (and `declared` is that name),
// else as Windows-1252, so that no character turns into a replacement character.
DecodedPage DecodeHtmlPageIntact(QByteArrayView bytes);

// Reads the page at the path with ReadHtmlWithCharset, and when that gives nothing, as Unicode text
// (ReadHtmlFileUnicode) with its "charset=unicode" declaration turned into utf-8. nullopt only when
// the file cannot be read; an empty text when it holds no page.
std::optional<QString> ReadHtmlPage(const QString& path);

// Text of this system's own code page: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeAsSystemText(QByteArrayView bytes);

} // namespace calvetta::html
