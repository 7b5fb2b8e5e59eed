// The comparisons of the classifier, on UTF-8 byte strings. Contains, begins with and equals are
// exact unless a step says ignoring case. Ignoring case folds the letters a-z onto A-Z; the
// contains-ignoring-case test also folds the bytes 0xE0-0xFE onto 0xC0-0xDE (so that the accented
// small letters of the Latin-1 range meet their capitals, as the phrase lists expect). White space is
// space, tab, CR and LF.
//
// None of these copies its text: a large body is read, never lower-cased per phrase.
#pragma once

#include <string_view>

#include <QByteArray>
#include <QByteArrayView>

namespace calvetta::service::bounce {

inline char FoldLetter(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

inline char FoldForContains(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xE0 && byte <= 0xFE ? char(byte - 0x20) : FoldLetter(c);
}

inline bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline QByteArrayView View(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// Each byte folded as the contains-ignoring-case test folds it.
QByteArray FoldedForContains(QByteArrayView text);
// Each letter folded onto its capital.
QByteArray FoldedLetters(QByteArrayView text);

bool ContainsNoCase(QByteArrayView text, QByteArrayView phrase);
bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix);
bool EqualsNoCase(QByteArrayView text, QByteArrayView other);

// Without white space at either end.
QByteArray Trimmed(QByteArrayView text);
// Without any of the bytes of `bytes`.
QByteArray WithoutBytes(QByteArrayView text, std::string_view bytes);
// With the first occurrence of `phrase` (exact) taken out, wherever it stands.
QByteArray WithoutFirst(QByteArrayView text, QByteArrayView phrase);
// Every "+AEA-" made '@' and every "+AF8-" '_': the UTF-7 forms in which some servers write them.
QByteArray WithUtf7Undone(QByteArray text);
// Without one apostrophe at its start and one at its end.
QByteArray WithoutEnclosingApostrophes(QByteArray text);
// The word that starts at the first byte after `from` that is no white space, up to the next white
// space.
QByteArray WordAt(QByteArrayView text, qsizetype from);
// The position of the first white space byte at or after `from`, or the text's size.
qsizetype NextWhite(QByteArrayView text, qsizetype from);
qsizetype SkipWhite(QByteArrayView text, qsizetype from);

} // namespace calvetta::service::bounce
