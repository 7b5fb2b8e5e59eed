// Mail-account credentials and the identifying columns of client accounts are stored scrambled: a
// character substitution keyed by the owning list's identifier, marked with the prefix "@@". A stored
// value without the prefix is plain, so values entered by hand still work.
#pragma once

#include <QString>

namespace calvetta::storage {

enum class ScrambleDirection
{
    Encode, // for storing
    Decode, // a stored value back to plain text
};

// The one scrambler of the system; the same alphabets in every program. An empty text or key comes
// back unchanged, and so does a value to decode that lacks the prefix.
QString Scramble(const QString& text, ScrambleDirection direction, const QString& key);

} // namespace calvetta::storage
