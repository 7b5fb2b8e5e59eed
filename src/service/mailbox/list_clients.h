// The service's side of a list's clients: the client table loaded at every pass (and the instruction
// message sent to clients that have not had it), a client's list message stored as a mailing due at once,
// and the confirmation that tells the client it was received.
#pragma once

#include <QString>

namespace calvetta::service {

struct ListClient;
struct ListWork;

// Fills work.clients with the active clients of the list and sends due instruction messages. False when
// the client rows cannot be read; the table is then empty.
bool LoadListClients(ListWork& work);

// Stores the message at the position as a mailing of the list from the client. The message leaves the
// mailbox only once its file and its task row are stored, and one message never becomes two mailings.
bool SubmitListMessage(ListWork& work, const ListClient& client, const QString& subject, int position);

} // namespace calvetta::service
