// One-line error texts from the kit's transcript of a failure (LastErrorText), for the service log, the
// synchronisation log and the task report. Each keeps the server's reply where there is one, and maps
// the common connection failures onto fixed texts. An empty transcript gives an empty text.
#pragma once

#include <QString>

namespace calvetta::mail {

// After a refused SMTP connection or send: the fixed texts for an unknown host, a closed port and a
// time-out; else the server's last reply, after "SMTP authentication failed. Error: " when the login
// was refused.
QString SmtpErrorText(const QString& transcript);

// After a refused POP3 connection or login: the fixed texts, "Authentication failed." for a refused
// login, else the server's reply.
QString MailboxErrorText(const QString& transcript);

// After a refused IMAP operation: as the mailbox text, from the IMAP client's transcript.
QString ImapErrorText(const QString& transcript);

// The kit's maker's web address, which its transcripts may cite, and the page that our texts cite instead.
inline constexpr char kKitMakerAddress[] = "https://calvetta.org/mailkit";
inline constexpr char kSupportAddress[] = "https://calvetta.org/support";

} // namespace calvetta::mail
