// Making a mailing's text parts fit for filling in. Values go into a body as UTF-8 quoted-printable,
// so a text part that holds placeholders must be just that, with every placeholder whole on one line.
// A part in another charset or transfer encoding, or one whose soft line breaks cut a placeholder, is
// decoded and written again as UTF-8 quoted-printable without soft breaks, once per mailing; its
// Content-Type gets charset "utf-8" and its transfer encoding becomes quoted-printable. Every other
// byte of the message stays as it was.
#pragma once

#include "service/mailing/job_message.h"

#include <QByteArrayView>

namespace calvetta::service {

// `placeholders` as a reader of the decoded text sees them: "[EMAIL]", "##LISTNAME##", "[City]".
void PrepareTextParts(MailingMessage& message, const QStringList& placeholders);

// Lenient, as mail needs: soft breaks go, "=XX" in either case becomes its byte, any other "=" stays.
QByteArray DecodeQuotedPrintable(QByteArrayView encoded);

} // namespace calvetta::service
