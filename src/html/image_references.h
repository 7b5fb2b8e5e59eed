// Where a page refers to images: the SRC of IMG tags, the BACKGROUND of BODY, TABLE and TD tags and
// CSS url() values; and which of those references are files of this machine.
#pragma once

#include <vector>

#include <QString>

namespace calvetta::html {

// One reference as it stands in the page: its place and its text, without quotes.
struct ImageReference
{
    qsizetype position = 0;
    QString text;
};

// Every image reference of the page in order of position. Tag and attribute names match in any case,
// with or without blanks after "<"; a value may be in double or single quotes or bare. Takes time in
// proportion to the page.
std::vector<ImageReference> FindImageReferences(const QString& html);

// The text of an attribute value as the page means it: character references (&amp;, &quot;, &#38;,
// &#x26; and the like) decoded; an unknown or unended one stays as it stands.
QString DecodeCharacterReferences(const QString& text);

// The local file that a reference names (its character references decoded first), or an empty text when it
// names none: remote, "cid:" and "data:" references, and any of 2084 characters or more. "%20" is a blank and
// "\" a "/". "/..." and "file:///..." (or "file://localhost/...") are absolute; other references are relative
// to the folder of `baseFile`, and resolve to nothing without one. Case is kept.
QString ResolveImagePath(const QString& reference, const QString& baseFile);

// The MIME type of an image file by its last extension, in any case; empty for a file that is not one
// of the known image types.
QString ImageTypeOf(const QString& path);

} // namespace calvetta::html
