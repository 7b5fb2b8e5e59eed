// The rules that decide what a received message of a list's mailbox is: mail from a blacklisted sender, a
// client's list message or test message, the answer to a double opt-in confirmation request, a subscribe
// request, a remove request, or anything else, which goes to the returned-mail handling. One body for
// POP3 and IMAP; where the two differ, the mailbox says which it is.
#pragma once

#include <QString>

namespace calvetta::service {

struct ListWork;

// Applies the first rule that fits the message at the position of the list's mailbox (work.mailbox).
// `from` is the decoded From header, `subject` the decoded subject. The result is the handler's, and the
// mailbox session ignores it.
bool DispatchMessage(ListWork& work, int position, const QString& from, const QString& subject);

} // namespace calvetta::service
