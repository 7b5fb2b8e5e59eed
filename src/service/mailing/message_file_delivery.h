// A message file filled in for one recipient on its way out: the report of a mailing, the messages that
// a list's clients get and the responses of a list. It is made into MIME in a scratch file of the data
// folder, read back into the kit, stamped with its Message-ID and mailer name, and then written into the
// list's pickup folder or sent over the session's SMTP connection. The caller renews or closes the
// connection as its message needs.
#pragma once

#include <QString>

namespace calvetta::storage {
struct CListRecord;
class CTmsgMessage;
} // namespace calvetta::storage
namespace calvetta::mail {
class CMailSession;
class KitEmail;
} // namespace calvetta::mail

namespace calvetta::service {

// The one scratch file of pickup mode, relative to the data folder, overwritten by every message.
inline constexpr char kPickupScratchFile[] = "send/temp_svcpickup.eml";

struct MessageFileDelivery
{
    QString dataFolder;    // DATADIR, with or without its trailing slash
    QString composedFile;  // the scratch file, relative to the data folder: "temp/userreportmessage.eml"
    QString mailerSetting; // XMAILER of config9.brenik
    QString sendFailure;   // the error text of a refused send, "%1" the server's reason
};

// Empty when the message was sent or written into the pickup folder, else the reason: "Cannot create
// temp file: ...", "Cannot read temp file: ...", "ERROR: Cannot save message: ...", or the send failure.
QString DeliverMessageFile(storage::CTmsgMessage& message, const QString& recipient,
                           const storage::CListRecord& list, mail::CMailSession& session,
                           const MessageFileDelivery& delivery);

// The two halves of it. The message file made into the kit's message through the scratch file, which
// is removed again: empty when it worked, else "Cannot create temp file: ..." or "Cannot read temp file:
// ..." (the scratch file then stays).
QString ComposeMessageFile(storage::CTmsgMessage& message, const QString& recipient,
                           mail::CMailSession& session, const MessageFileDelivery& delivery,
                           mail::KitEmail& email);
// A message already made, stamped and delivered: empty, "ERROR: Cannot save message: ..." or the send
// failure. In SMTP mode only the send can fail, so the session's last failure then tells its kind.
QString DeliverEmail(mail::KitEmail& email, const QString& recipient, const storage::CListRecord& list,
                     mail::CMailSession& session, const MessageFileDelivery& delivery);

bool InPickupMode(const storage::CListRecord& list);

} // namespace calvetta::service
