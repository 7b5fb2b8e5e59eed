// Returned mail and the mail that no rule took: the classifier's answer and the administrator's switches,
// the keyword detector, the member action for a returned address, and for POP3 the disposal of what is
// left (forward, delete, or leave in the mailbox by the list's setting).
#pragma once

#include <QString>

namespace calvetta::mail {
class KitEmail;
}

namespace calvetta::service {

struct ListWork;

// POP3 only: the last rule for a message that no other rule took. False only when the message could not
// be fetched; it then stays in the mailbox, as does one that is to be forwarded but whose copy cannot
// be kept in the spool.
bool DisposeMessage(ListWork& work, int position, const QString& subject, const QString& from);

// Asks the classifier about the whole message and applies the switch of its kind. True when the message
// was handled as returned mail.
bool ApplyBouncePolicy(ListWork& work, const mail::KitEmail& email);

// The keyword detector over the first part of a body: when FILTER is on and the sender and the subject
// match the patterns, every address found in the body is a returned member (kind "Filter", the
// kReturnedByFilter of the service log). True when one was acted on.
bool FilterReturnedMail(ListWork& work, const QString& body, const QString& subject, const QString& from);

// The member action for one returned address: deleted, marked returned, or recorded for a linked list;
// logged. True when it was done.
bool HandleReturnedMember(ListWork& work, const QString& address, const QString& kind);

// The address in one line of a returned message's body, or empty.
QString ExtractReturnedAddress(const QString& line);

} // namespace calvetta::service
