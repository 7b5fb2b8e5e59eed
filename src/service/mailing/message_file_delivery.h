// A message file filled in for one recipient on its way out: the report of a mailing, and the messages
// that a list's clients get. It is made into MIME in a scratch file of the data folder, read back into the
// kit, stamped with its Message-ID and mailer name, and then written into the list's pickup folder or sent
// over the session's SMTP connection. The caller renews or closes the connection as its message needs.
#pragma once

#include <QString>

namespace calvetta::storage {
struct CListRecord;
class CTmsgMessage;
} // namespace calvetta::storage
namespace calvetta::mail {
class CMailSession;
}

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

bool InPickupMode(const storage::CListRecord& list);

} // namespace calvetta::service
