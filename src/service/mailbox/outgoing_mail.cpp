// The pass's own messages on their way out, over the one delivery of message files, with the shared
// SMTP connection renewed by the limit and a failure told apart: refused for good, for now, or no server.
#include "service/mailbox/outgoing_mail.h"

#include "mail/compose/mail_session.h"
#include "service/mailbox/pass_context.h"
#include "service/mailing/message_file_delivery.h"
#include "storage/list_record.h"

namespace calvetta::service {

Delivery DeliverMessage(ListWork& work, mail::KitEmail& email, const QString& recipient,
                        ConnectionShare share, const QString& refusedText)
{
    mail::CMailSession& session = work.session;
    const bool pickup = InPickupMode(work.list);
    // A limit of 0 or less renews the connection before every message. The kit drops a connection on
    // which a message was refused, and the count starts again with the next one.
    if (!pickup && (!session.IsSmtpConnected() ||
                    session.ConnectionMessageCount() >= work.pass.settings.mailing.messagesPerConnection)) {
        session.CloseSmtpConnection();
        session.ResetConnectionMessageCount();
    }
    Delivery delivery{
        DeliverEmail(email, recipient, work.list, session,
                     {work.pass.dataFolder, {}, work.pass.settings.mailing.mailer, refusedText})};
    if (pickup)
        return delivery;
    if (delivery.error.isEmpty()) {
        if (share == ConnectionShare::Counted)
            session.CountConnectionMessage();
        return delivery;
    }
    const bool permanent = session.LastFailure() == mail::Failure::Permanent;
    delivery.refused = permanent && session.MessageRefused();
    // Refused before the message (a login refused, no TLS where the list asks for it): every message of
    // the list would meet the same, so nothing is dropped and the rest waits until the settings change.
    if (permanent && !delivery.refused) {
        delivery.serverDown = true;
        return delivery;
    }
    // A temporary failure is this message's alone (a 4xx reply for its recipient) or the server's. A new
    // connection tells which, and the next message goes over it.
    if (!delivery.refused && !session.IsSmtpConnected()) {
        delivery.serverDown = !session.OpenSmtpConnection();
        session.ResetConnectionMessageCount();
    }
    return delivery;
}

} // namespace calvetta::service
