// The automatic responses of a list: welcome, goodbye, confirmation request and error notice, made from
// the list's message templates with their placeholders filled for one recipient, and delivered over the
// pass's SMTP connections (at most EXTMAXCON each) or into the pickup folder.
#pragma once

#include "service/mailbox/outgoing_mail.h"

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

struct ListWork;

enum class ResponseKind
{
    Welcome = 0,             // subscribe.msg9
    Goodbye = 1,             // remove.msg9
    Error = 2,               // error.msg9
    ConfirmationRequest = 3, // subscribedopt.msg9: only this kind fills ##ID##
};

QString ExpandResponsePlaceholders(const storage::CListRecord& list, const QString& text, ResponseKind kind,
                                   const QString& recipient);

// Empty when the response was delivered, else the error text.
QString SendResponseMessage(ListWork& work, const QString& templatePath, const QString& recipient,
                            ResponseKind kind);
// The same, also telling whether the server refused the response for good or could not be reached.
Delivery DeliverResponse(ListWork& work, const QString& templatePath, const QString& recipient,
                         ResponseKind kind);

} // namespace calvetta::service
