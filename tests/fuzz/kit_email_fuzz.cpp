// Feeds arbitrary bytes to the parsed message and reads them the way the service does: the header
// fields, the returned-mail readings, a forwarding edit and the HTML body as text. Any crash, leak or
// undefined behaviour on the way is a fault.
#include "mail/kit/html_to_text.h"
#include "mail/kit/kit_email.h"

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace {

using calvetta::mail::KitEmail;
using calvetta::mail::KitHtmlToText;
using calvetta::mail::KitPart;

void ReadLikeTheReturnedMailChecks(const KitEmail& email)
{
    email.Subject();
    email.FromName();
    email.FromAddress();
    email.GetTo(0);
    const KitPart root = email.Root();
    root.ContentType();
    for (int i = 0; i < root.SubPartCount(); ++i)
        root.SubPart(i).BodyText();
    root.PlainTextBody();
    root.DeliveryStatusField(QStringLiteral("Action"));
    if (const auto attached = email.FirstAttachedMessage())
        attached->GetTo(0);

    KitHtmlToText converter;
    converter.SetLineWidth(4096);
    converter.ToText(email.Body());
}

void PassOn(KitEmail email)
{
    email.RemoveHeaderField(QStringLiteral("Received"));
    email.RemoveNonMimeFields();
    email.AddTo(QStringLiteral("Owner"), QStringLiteral("owner@example.org"));
    email.SetSubject(QStringLiteral("Fwd: Grüße"));
    KitEmail again;
    again.SetFromMimeText(email.GetMime());
    again.Body();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KitEmail email;
    if (!email.SetFromMimeText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    ReadLikeTheReturnedMailChecks(email);
    PassOn(email);
    return 0;
}
