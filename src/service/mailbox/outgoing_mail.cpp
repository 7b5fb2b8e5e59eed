#include "service/mailbox/outgoing_mail.h"

#include "mail/compose/mail_session.h"
#include "service/mailbox/pass_context.h"
#include "storage/list_record.h"

namespace calvetta::service {
namespace {

constexpr char kPickupScratchFile[] = "send/temp_svcpickup.eml";

Delivery WriteIntoPickupFolder(ListWork& work, const mail::KitEmail& email, const QString& recipient)
{
    const QString pickupFile = mail::CMailSession::MakePickupFileName(work.list.smtp.server);
    const QString scratch = work.pass.dataFolder + QLatin1String(kPickupScratchFile);
    const QString failed = QStringLiteral("ERROR: Cannot save message: %1");
    if (!email.SaveEml(scratch))
        return {failed.arg(scratch)};
    if (!work.session.WritePickupFile(scratch, pickupFile, recipient))
        return {failed.arg(pickupFile)};
    return {};
}

} // namespace

Delivery DeliverMessage(ListWork& work, mail::KitEmail& email, const QString& recipient,
                        ConnectionShare share, const QString& refusedText)
{
    mail::CMailSession& session = work.session;
    session.SetMailerSetting(work.pass.settings.mailing.mailer);
    session.PrepareEmail(email);
    if (work.list.smtp.mode == static_cast<std::int32_t>(storage::SmtpMode::PickupFolder))
        return WriteIntoPickupFolder(work, email, recipient);

    // A limit of 0 or less renews the connection before every message. The kit drops a connection on
    // which a message was refused, and the count starts again with the next one.
    if (!session.IsSmtpConnected() ||
        session.ConnectionMessageCount() >= work.pass.settings.mailing.messagesPerConnection) {
        session.CloseSmtpConnection();
        session.ResetConnectionMessageCount();
    }
    if (session.SendEmail(email)) {
        if (share == ConnectionShare::Counted)
            session.CountConnectionMessage();
        return {};
    }
    Delivery failed{refusedText.arg(session.GetSmtpErrorText())};
    failed.refused = session.LastFailure() == mail::Failure::Permanent;
    // A temporary failure is this message's alone (a 4xx reply for its recipient) or the server's. A new
    // connection tells which, and the next message goes over it.
    if (!failed.refused && !session.IsSmtpConnected()) {
        failed.serverDown = !session.OpenSmtpConnection();
        session.ResetConnectionMessageCount();
    }
    return failed;
}

} // namespace calvetta::service
