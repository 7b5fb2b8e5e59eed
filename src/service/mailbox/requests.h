// Subscribe and remove requests by mail: the address and the custom fields read from the body of a web
// form's mail or a plain request, the member stored with the status that the rules chose, and the source
// of subscribe mail archived in the data folder when the settings ask for it.
#pragma once

#include "storage/records.h"

#include <QString>
#include <QStringList>

namespace calvetta::mail {
class KitEmail;
}
namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

struct ListWork;

// Reads the address and the custom fields from the message at the position and adds or updates the
// member with the status (Active, or AwaitingConfirmation). `address` comes in as the sender's and goes
// out as the subscriber's. True when the member row was added or updated. IMAP claims the message first
// (Mailbox::Claim) and gives up when that fails; the caller finishes a claimed message.
bool ProcessFormSubscription(ListWork& work, int position, QString& address, storage::MemberStatus status);

// The address that a remove request names in its body, or the sender's. True when there is one; the
// address is unchanged when the message cannot be fetched or claimed.
bool ReadFormAddress(ListWork& work, int position, QString& address);

// A body as plain text lines, HTML forms one line per table row.
QString ConvertHtmlToText(const QString& body);

// What a request's body says, read from the start of its lines as ConvertHtmlToText gives them: the
// address of the first "EMAIL:" (or "EMAIL=") line that yields one, and for each of the first 15 field
// names the first non-empty value of a "<name>:" (or "<name>=") line, cut to 250 characters. Empty
// texts for what the body does not hold.
struct RequestForm
{
    QString address;
    QStringList fields; // one per field name read
};
RequestForm ReadRequestForm(const mail::KitEmail& email, const QStringList& fieldNames);

// Keeps the source of the message in <data folder>archive/<yyyy>/<mm>/<LISTID>/. The callers ignore the
// result.
bool ArchiveMessageSource(ListWork& work, const mail::KitEmail& email, const QString& address);

} // namespace calvetta::service
