// Two small text operations of the mailbox rules: the confirmation tags of a member address, and the bare
// address found in a From value or any text. Neither has side effects.
#pragma once

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

struct AddressTags
{
    QString confirm; // "A" + LISTID + checksum: a reply holding it confirms a subscription
    QString remove;  // "R" + LISTID + checksum
};

// The tags of the address (as ExtractAddress gives it) for the list. Always true.
bool MakeAddressTags(const storage::CListRecord& list, QString address, QString& confirm, QString& remove);
AddressTags MakeAddressTags(const storage::CListRecord& list, const QString& address);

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

} // namespace calvetta::service
