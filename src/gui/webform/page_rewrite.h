// The administrator's page: reading it in whatever character set it was written, finding the
// placeholder, putting the form in its place, and writing files for the web server.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::gui {

// The page's text ready to be written in UTF-8. The head's declaration decides the decoding, as the
// editor reads pages; a page whose bytes never spell a head (UTF-16) is read as Unicode text. Every
// character-set declaration of the head then says utf-8, line ends are LF, and nothing else changes:
// blanks and a leading byte-order mark stay.
QString DecodeFormPage(QByteArrayView bytes);

// The page at the path decoded as DecodeFormPage decodes it; nullopt when it cannot be read.
std::optional<QString> ReadFormPage(const QString& path);

// What a page chosen for the form offers it.
enum class PageCheck
{
    Accepted,
    Unreadable,
    NoPlaceholder,
};

// Reads the page at the path as Finish will read it, so that a page accepted here gets its form.
PageCheck CheckFormPage(const QString& path);

// Whether the text holds a placeholder that the form would take the place of. A placeholder used as
// the page's title does not count.
bool HoldsPlaceholder(const QString& page);

// The page with the form in place of the first kind of placeholder found, at each of its places;
// nothing when the page holds none.
std::optional<QString> InsertForm(const QString& page, const QString& block);

// Writes text for a web server: UTF-8 with CR LF line ends. The text goes to a temporary file beside
// the target that is then renamed over it, so a failed or short write leaves the old file whole. A new
// file may be read by others as the umask allows; an existing one keeps its permissions.
bool WriteWebFile(const QString& path, const QString& text);

} // namespace calvetta::gui
