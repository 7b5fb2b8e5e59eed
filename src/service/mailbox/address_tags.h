// Two small text operations of the mailbox rules: the confirmation tags of a member address, and the bare
// address found in a From value or any text. Neither has side effects.
#pragma once

#include "storage/member_address.h"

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

// ExtractAddress and AcceptedAddressAround: every program that stores an address judges it alike.
using storage::AcceptedAddressAround;
using storage::ExtractAddress;

} // namespace calvetta::service
