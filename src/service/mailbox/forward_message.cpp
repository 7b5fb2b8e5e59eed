// A forward is the received message passed on under a new header: its MIME and content fields, and with
// them the body and its parts, stay as received; sender, recipients and subject are the list's. The
// sender's name and address and the subject come from outside, so each goes in on one line and the name
// as a quoted string: none of them can add a header field or a recipient to the forward.
#include "mail/compose/mail_text.h"
#include "mail/compose/mime_builder.h"
#include "mail/kit/kit_email.h"
#include "service/mailbox/outgoing_mail.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/spool_internal.h"
#include "service/mailbox/spooler.h"
#include "storage/list_record.h"

#include <QFile>

namespace calvetta::service {
namespace {

QString EncodedListName(const QString& name)
{
    mail::CSMTPMessage message;
    message.SetCharset(QStringLiteral("utf-8"));
    return message.EncodeHeaderWords(name);
}

// The received message under the forward's header; the marker, which is also its subject, goes to
// `marker`.
void Readdress(mail::KitEmail& email, const storage::CListRecord& list, QString& marker)
{
    const QString senderName = email.FromName();
    const QString senderAddress = email.FromAddress();
    const QString subject = email.Subject();
    for (const char* field : {"To", "Cc", "Bcc", "Received"})
        email.RemoveHeaderField(QLatin1String(field));
    const QString date = email.DateText();
    email.RemoveNonMimeFields();

    email.AddTo(QStringLiteral("Forward"), list.main.adminAddress);
    email.SetFromName(EncodedListName(list.main.name));
    email.SetFromAddress(list.main.address);
    email.SetReplyTo(mail::QuotedText(senderName) + QStringLiteral(" <") + mail::OneLine(senderAddress) +
                     QLatin1Char('>'));
    marker = QStringLiteral("TAVO-FW: From: %1 <%2> Subject: %3")
                 .arg(mail::OneLine(senderName), mail::OneLine(senderAddress), mail::OneLine(subject));
    email.SetSubject(marker);
    email.SetDate(date);
}

} // namespace

Delivery Forward(ListWork& work, const QString& fileName)
{
    mail::KitEmail email;
    const QString path = work.pass.dataFolder + QStringLiteral("spool/") + fileName;
    if (!email.LoadEml(path)) {
        // A saved message that is gone will never be there: its entry goes. One that cannot be read now
        // stays, to be tried again.
        Delivery failed{QStringLiteral("ERROR: Cannot load eml file: %1").arg(fileName)};
        failed.refused = !QFile::exists(path);
        return failed;
    }
    QString marker;
    Readdress(email, work.list, marker);
    const Delivery delivery = DeliverMessage(work, email, work.list.main.adminAddress,
                                             ConnectionShare::Uncounted, QStringLiteral("%1"));
    if (delivery.error.isEmpty())
        work.Log(marker);
    return delivery;
}

} // namespace calvetta::service
