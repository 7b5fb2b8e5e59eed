#include "service/mailing/message_file_delivery.h"

#include "mail/compose/mail_session.h"
#include "storage/list_record.h"
#include "storage/message_file.h"

#include <QDir>
#include <QFile>

namespace calvetta::service {

bool InPickupMode(const storage::CListRecord& list)
{
    return list.smtp.mode == static_cast<std::int32_t>(storage::SmtpMode::PickupFolder);
}

QString ComposeMessageFile(storage::CTmsgMessage& message, const QString& recipient,
                           mail::CMailSession& session, const MessageFileDelivery& delivery,
                           mail::KitEmail& email)
{
    const QDir data(delivery.dataFolder);
    const QString composed = data.filePath(delivery.composedFile);
    data.mkpath(QFileInfo(composed).path());
    if (!session.TMSG2MIME(message, recipient, composed))
        return QStringLiteral("Cannot create temp file: ") + composed;
    if (!email.LoadEml(composed))
        return QStringLiteral("Cannot read temp file: ") + composed;
    QFile::remove(composed);
    return {};
}

QString DeliverEmail(mail::KitEmail& email, const QString& recipient, const storage::CListRecord& list,
                     mail::CMailSession& session, const MessageFileDelivery& delivery)
{
    session.SetMailerSetting(delivery.mailerSetting);
    session.PrepareEmail(email);

    if (InPickupMode(list)) {
        const QDir data(delivery.dataFolder);
        const QString pickupFile = mail::CMailSession::MakePickupFileName(list.smtp.server);
        const QString scratch = data.filePath(QLatin1String(kPickupScratchFile));
        if (!email.SaveEml(scratch))
            return QStringLiteral("ERROR: Cannot save message: %1").arg(scratch);
        if (!session.WritePickupFile(scratch, pickupFile, recipient))
            return QStringLiteral("ERROR: Cannot save message: %1").arg(pickupFile);
        return {};
    }
    if (!session.SendEmail(email))
        return delivery.sendFailure.arg(session.GetSmtpErrorText());
    return {};
}

QString DeliverMessageFile(storage::CTmsgMessage& message, const QString& recipient,
                           const storage::CListRecord& list, mail::CMailSession& session,
                           const MessageFileDelivery& delivery)
{
    mail::KitEmail email;
    if (QString error = ComposeMessageFile(message, recipient, session, delivery, email); !error.isEmpty())
        return error;
    return DeliverEmail(email, recipient, list, session, delivery);
}

} // namespace calvetta::service
