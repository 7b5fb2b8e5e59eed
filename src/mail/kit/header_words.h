// Encoded words after RFC 2047 and the folding of header fields, for the standard form of a message.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace calvetta::mail::header_words {

// RFC 5322's hard limit and its recommendation for a line, without the line end.
inline constexpr qsizetype kMaxLineLength = 998;
inline constexpr qsizetype kFoldColumn = 78;
// RFC 2047: an encoded word is at most 75 characters.
inline constexpr qsizetype kMaxWordLength = 75;

inline constexpr char kHexDigits[] = "0123456789ABCDEF";
// The value of a hexadecimal digit in either case, or -1.
int HexValue(char c);

bool HasEightBit(const QByteArray& text);
bool IsWhitespace(char c);

// The text as a quoted string, with its double quotes and backslashes escaped.
QByteArray QuotedString(const QByteArray& text);

// The text of a header value: encoded words decoded (adjacent ones joined without the blank between
// them, as RFC 2047 says), the rest read as UTF-8 (Latin-1 where it is not valid UTF-8).
QString DecodeWords(const QByteArray& text);

// True when the text holds an encoded word that needs mending: one longer than 75 characters, or one
// glued to other text without a blank.
bool HasFaultyEncodedWord(const QByteArray& text);
bool HasEncodedWord(const QByteArray& text);

// The text as Q-encoded UTF-8 words, each at most 75 characters and the first at most `firstRoom`;
// only characters that are safe in a display name are left unencoded, so the words fit everywhere.
QByteArrayList EncodeWords(const QString& text, qsizetype firstRoom);

// A whole field line ("Name: value", unfolded) folded at blanks so that its lines keep to 78 columns
// where they can and never exceed 998. Blanks inside double quotes are left alone when `structured`.
QByteArrayList FoldField(const QByteArray& line, bool structured);

// Lines longer than 998 bytes cut into pieces, as a last resort for text that has no other form.
QByteArrayList CutLongLine(const QByteArray& line);

} // namespace calvetta::mail::header_words
