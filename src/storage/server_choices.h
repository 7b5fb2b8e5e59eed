// The choices offered wherever a list's mail servers and its non-list mail are set (the list settings
// and the list wizard): their texts in the order of the stored values, and the port that choosing a
// mailbox kind or an SMTP mode puts in place.
#pragma once

#include "storage/list_record.h"
#include "texts/storage_texts.h"

#include <array>

namespace calvetta::storage {

// The mailbox kinds as POPAUTH holds them: 0 POP3, 1 POP3 over SSL, 2 IMAP, 3 IMAP over SSL, 4 IMAP
// with StartTLS.
inline constexpr int kMailboxKindCount = 5;
inline constexpr int kFirstImapKind = 2;
inline constexpr int kSmtpModeCount = 5;

inline constexpr std::array<Text, kMailboxKindCount> kMailboxKindTexts = {
    Text::MailboxTypePop3, Text::MailboxTypePop3Tls, Text::MailboxTypeImap, Text::MailboxTypeImapTls,
    Text::MailboxTypeImapStartTls};
// In the order of SmtpMode.
inline constexpr std::array<Text, kSmtpModeCount> kSmtpModeTexts = {
    Text::SmtpModeLogin, Text::SmtpModePopBeforeSmtp, Text::SmtpModeSsl, Text::SmtpModeStartTls,
    Text::SmtpModePickupFolder};
// In the order of OtherMail.
inline constexpr std::array<Text, 3> kOtherMailTexts = {Text::OtherMailForward, Text::OtherMailDelete,
                                                        Text::OtherMailLeave};

// An IMAP mailbox keeps mail that is no request in its inbox.
inline bool IsImapKind(int kind)
{
    return kind >= kFirstImapKind;
}

// The usual port of a mailbox kind and of an SMTP mode; a value out of range counts as the first.
int MailboxKindPort(int kind);
int SmtpModePort(SmtpMode mode);

} // namespace calvetta::storage
