// Reading one list's mailbox during a synchronisation pass, over POP3 or over IMAP: every message meant for
// the list goes to the dispatcher, and what was dealt with leaves the mailbox (POP3: deleted in one batch
// at the end; IMAP: moved to "Inbox.Calvetta" as it is dealt with, the inbox expunged at the end).
#pragma once

namespace calvetta::service {

struct ListWork;

// False only when there is nothing to read with (no list); mailbox trouble is logged and the pass goes on.
bool ReceiveMessagesPop3(ListWork& work);
// False when connecting, logging in, selecting the inbox or fetching the headers failed.
bool ReceiveMessagesImap(ListWork& work);

} // namespace calvetta::service
