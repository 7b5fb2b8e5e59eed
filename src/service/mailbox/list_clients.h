// The service's side of a list's clients: the client table loaded at every pass (and the instruction
// message sent to clients that have not had it), a client's list message stored as a mailing due at once,
// and the confirmation that tells the client it was received.
#pragma once

#include <QString>

namespace calvetta::storage {
struct UserRow;
}

namespace calvetta::service {

struct ListClient;
struct ListWork;

// Fills work.clients with the active clients of the list (USTATUS 1 or 9) and sends due instruction
// messages: a client with USTATUS 9 gets one, and 1 once it went out. False when the client rows cannot
// be read; the table is then empty. It also forgets the list's notes of submitted messages that have not
// been seen for 30 days (submission_notes.h).
bool LoadListClients(ListWork& work);

// The instruction message default/initclient.msg9 for the client row, whose scrambled columns are
// decoded already. Empty when it was sent (or written into the pickup folder), else the reason: "Could
// not open file: ...", "Pop before SMTP failed.", "Cannot create temp file: ...", "Cannot read temp file:
// ...", "ERROR: Cannot save message: ...", "Failed to send message: ...".
QString SendClientInstruction(ListWork& work, const storage::UserRow& client);

// The confirmation default/confirmation.msg9 to the recipient, for the subject that the client's list
// message had without its password. Empty or the reason, as for the instruction.
QString SendSubmitConfirmation(ListWork& work, const QString& recipient, const QString& subject,
                               const storage::UserRow& client);

// Stores the message at the position as a mailing of the list from the client, due at once: the whole
// message as send/<TASKID>.eml and a TAVO9_TASKS row with STATUS 0. The message leaves the mailbox only
// once both are stored, and one message never becomes two mailings: a message read again while its
// mailing exists (after a crash, a failed IMAP move or a failed POP3 deletion) is recognised and only
// leaves the mailbox. A mailing that was cancelled before it started, as a failed POP3 deletion cancels
// the session's new mailings, does not count: its message, still in the mailbox, is stored anew.
// Over POP3 a new mailing's TASKID joins the session's task list.
//
// False when nothing could be stored (the message stays for the next pass) or when the IMAP move failed
// (the mailing stands; the message is moved when it is read again). True also when the message could not
// be fetched: it stays in the mailbox.
bool SubmitListMessage(ListWork& work, const ListClient& client, const QString& subject, int position);

} // namespace calvetta::service
