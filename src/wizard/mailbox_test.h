// The incoming-server page's rules and its login test: a POP3 login, or an IMAP login that also selects
// the inbox, against the mailbox the page describes.
#pragma once

#include "storage/list_record.h"
#include "wizard/wizard_context.h"

#include <atomic>

namespace calvetta::wizard {

// The port a server type starts with when it is chosen: 110, 995, 143, 993, 143.
int DefaultMailboxPort(MailboxType type);

// The page may go on when the list takes no mail, or when a port, the user and the password are given.
bool IncomingPageComplete(const IncomingServer& incoming);

// The list definition a POP3 test runs on: the mailbox with a 10 s time-out and the TLS flags of its
// type; the SMTP side empty.
storage::CListRecord MailboxTestRecord(const IncomingServer& incoming);

// The time-out of each step of the test.
inline constexpr int kMailboxTestTimeoutSeconds = 10;

// True when a login to the mailbox succeeds (for IMAP: and the inbox can be selected). Each step is
// bounded by the time-out above; `cancel` is looked at between the steps, and a cancelled test fails.
// The page shows one text for every kind of failure.
bool TestMailboxLogin(const IncomingServer& incoming, const std::atomic_bool& cancel);

} // namespace calvetta::wizard
