// What the pages of the new-list wizard share while the sheet is open: the list's mailbox and its
// outgoing server, which provider detection fills in advance, the outgoing page borrows credentials
// from and the summary writes into the list row. The pages add their own members here as they come.
// Nothing in it reaches the database or a settings file before a Finish.
#pragma once

#include "storage/list_record.h"

#include <QString>

namespace calvetta::wizard {

// How the list reaches its mailbox; stored unchanged as the list's POPAUTH.
enum class MailboxType : int
{
    Pop3 = 0,
    Pop3Tls = 1, // TLS from the first byte
    Imap = 2,
    ImapTls = 3,
    ImapStartTls = 4,
};

struct IncomingServer
{
    QString server; // empty: the list takes no mail
    QString user, password;
    MailboxType type = MailboxType::ImapTls;
    int port = 993;
};

struct OutgoingServer
{
    QString server; // in the pickup mode the folder
    storage::SmtpMode mode = storage::SmtpMode::Ssl;
    int port = 465;
    bool sameCredentials = true; // use the mailbox's user and password
    QString user, password;
};

struct WizardContext
{
    IncomingServer incoming;
    OutgoingServer outgoing;
};

} // namespace calvetta::wizard
