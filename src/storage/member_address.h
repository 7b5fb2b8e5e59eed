// How the system reads a member's address out of what someone typed or sent: the bare address, trimmed
// and lower-cased, or nothing when it is not one that a member table can hold. The service judges the
// addresses of received mail with it, and the member tools every address typed or imported.
#pragma once

#include <QString>

namespace calvetta::storage {

// The one bare, lower-case address in the text, or empty when it holds no acceptable address.
QString ExtractAddress(QString text);

// Steps that ExtractAddress shares with the reader of returned mail, which blanks other separators
// first: from a text whose separators are blanks, the run of characters between the blanks around its
// first "@", trimmed and lower-cased. An apostrophe is no separator: it is a letter inside a local part
// (o'brien@), is taken off the front as a quote, and ends the domain, where no address has one. The
// run is accepted only when an "@" follows its first character, a "." lies at least two places after
// that "@" and is not its last character, it holds no control character or line separator, and it fits
// the member table's address column (250 characters); else the result is empty.
QString AcceptedAddressAround(const QString& text);

} // namespace calvetta::storage
