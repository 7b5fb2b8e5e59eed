// Sending a parsed message: the envelope comes from the message itself. Kept apart from the SMTP half
// so that the connection can be used, and tested, without the message parser.
#include "mail/kit/kit_mailer.h"

namespace calvetta::mail {

namespace {

// The address of a From value: what stands in the last angle brackets ("Name <a@b>"), else the whole
// value ("a@b").
QString AddressOf(const QString& mailbox)
{
    const qsizetype open = mailbox.lastIndexOf(QLatin1Char('<'));
    if (open < 0)
        return mailbox.trimmed();
    const qsizetype close = mailbox.indexOf(QLatin1Char('>'), open);
    return mailbox.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

} // namespace

bool KitMailer::SendEmail(const KitEmail& email)
{
    return SendMime(AddressOf(email.Header(QStringLiteral("From"))), email.GetTo(0), email.GetMime());
}

} // namespace calvetta::mail
