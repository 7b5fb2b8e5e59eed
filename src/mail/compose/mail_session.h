// The mail session: the kit's mail object set up for one list, for one synchronisation pass, one
// mailing, or one test message or hand-over in the editor. Besides the kit's SMTP and POP3 operations
// it offers the one-line error texts, the Message-ID and mailer stamp, the message-file conversion and
// the pickup-folder files, and it carries the little state that one pass or mailing needs.
//
// A session belongs to the function that made it, which calls Init once right after making it. It is
// used by one thread only.
#pragma once

#include "mail/compose/message_mime.h"
#include "mail/compose/session_settings.h"
#include "mail/kit/kit_email.h"
#include "mail/kit/kit_mailer.h"

#include <QString>
#include <QStringList>

namespace calvetta::storage {
struct CListRecord;
class CTmsgMessage;
} // namespace calvetta::storage

namespace calvetta::mail {

class CMailSession : public KitMailer
{
public:
    CMailSession();
    ~CMailSession() override;

    // Sets the kit up for the list and resets the per-connection counter. Always true: wrong hosts or
    // credentials show only when the senders connect.
    bool Init(const storage::CListRecord* list, const QString& heloName, const QString& messageIdSetting,
              bool sending);

    const storage::CListRecord* List() const { return m_list; }
    const QString& MessageIdSetting() const { return m_messageIdSetting; }

    // The XMAILER value. Callers assign it before every PrepareEmail, which replaces it by the name that
    // it resolved: without that, a second message would carry the first one's (random) name.
    void SetMailerSetting(const QString& setting) { m_mailerSetting = setting; }
    const QString& MailerSetting() const { return m_mailerSetting; }

    // Responses sent over the current SMTP connection, against the EXTMAXCON limit.
    int ConnectionMessageCount() const { return m_connectionMessages; }
    void CountConnectionMessage() { ++m_connectionMessages; }
    void ResetConnectionMessageCount() { m_connectionMessages = 0; }

    // The POP3 ids to delete at the end of a mailbox session, and the tasks that client messages of the
    // session created.
    KitStringArray& DeletionQueue() { return m_deletionQueue; }
    QStringList& SessionTasks() { return m_sessionTasks; }

    // One-line texts of the kit's last failure (mail_error_text.h).
    QString GetSmtpErrorText() const;
    QString GetMailboxErrorText() const;

    // Stamps the message just before it is sent or saved: a Message-ID unless the setting is "none"
    // (replacing one that the message has), and the X-Mailer of the mailer setting. Always true.
    bool PrepareEmail(KitEmail& email);

    // The message file as a MIME file for the recipient (message_mime.h). The session must have a list.
    ComposeOutcome TMSG2MIME(storage::CTmsgMessage& message, const QString& recipient, const QString& path);

    // Pickup-folder files (pickup_file.h); the list's address is the envelope sender.
    static QString MakePickupFileName(const QString& folder);
    bool WritePickupFile(const QString& savedMessage, const QString& pickupFile,
                         const QString& recipient) const;

private:
    const storage::CListRecord* m_list = nullptr;
    QString m_messageIdSetting;
    QString m_mailerSetting;
    int m_connectionMessages = 0;
    KitStringArray m_deletionQueue;
    QStringList m_sessionTasks;
    // The returned-mail examiner, through which the handling of returned mail reaches its classifier,
    // joins these members when that handling is built.
};

} // namespace calvetta::mail
