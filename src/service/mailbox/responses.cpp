// A response is a message file of the list (or the default one) with its placeholders filled for one
// recipient, composed as MIME through a scratch file and then delivered like every message of the pass.
#include "service/mailbox/responses.h"

#include "mail/compose/mail_session.h"
#include "service/host/placeholder_values.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/pass_context.h"
#include "service/mailing/message_file_delivery.h"
#include "storage/list_record.h"
#include "storage/message_file.h"

namespace calvetta::service {
namespace {

constexpr char kComposedResponse[] = "temp/tmsgmessage.eml";
constexpr char kConfirmationTag[] = "##ID##";

struct Placeholder
{
    const char* token;
    QString value;
};

} // namespace

QString ExpandResponsePlaceholders(const storage::CListRecord& list, const QString& text, ResponseKind kind,
                                   const QString& recipient)
{
    // In this order: a value that holds a later placeholder has that one filled in too.
    const Placeholder placeholders[] = {
        {"##SUPPORTEMAIL##", list.main.adminAddress},
        {"##LISTEMAIL##", list.main.address},
        {"##LISTNAME##", list.main.name},
        {"##LIST##", list.main.name},
        {"##ADDTAG##", list.subscribeKeyword},
        {"##SUBSCRIBETAG##", list.subscribeKeyword},
        {"##REMOVETAG##", list.removeKeyword},
        {"##RID##", MakeUniqueId()},
        {"[EMAIL]", recipient},
        {"[Email]", recipient},
    };
    QString expanded = text;
    for (const Placeholder& placeholder : placeholders)
        expanded.replace(QLatin1String(placeholder.token), placeholder.value);
    // Only the confirmation request carries the tag that a reply must quote; elsewhere it stays as written.
    if (kind == ResponseKind::ConfirmationRequest)
        expanded.replace(QLatin1String(kConfirmationTag), MakeAddressTags(list, recipient).confirm);
    return expanded;
}

Delivery DeliverResponse(ListWork& work, const QString& templatePath, const QString& recipient,
                         ResponseKind kind)
{
    // Loading takes the trailing white space off both bodies.
    storage::CTmsgMessage response;
    if (!response.Load(templatePath))
        return {QStringLiteral("Could not open file: %1").arg(templatePath)};
    // Each text gets its own ##RID##.
    for (QString* text : {&response.m_strSubject, &response.m_strHtml, &response.m_strText})
        *text = ExpandResponsePlaceholders(work.list, *text, kind, recipient);

    const MessageFileDelivery delivery{work.pass.dataFolder, QLatin1String(kComposedResponse),
                                       work.pass.settings.mailing.mailer,
                                       QStringLiteral("Failed to send message: %1")};
    mail::KitEmail email;
    if (QString failure = ComposeMessageFile(response, recipient, work.session, delivery, email);
        !failure.isEmpty())
        return {failure};
    return DeliverMessage(work, email, recipient, ConnectionShare::Counted, delivery.sendFailure);
}

QString SendResponseMessage(ListWork& work, const QString& templatePath, const QString& recipient,
                            ResponseKind kind)
{
    return DeliverResponse(work, templatePath, recipient, kind).error;
}

} // namespace calvetta::service
