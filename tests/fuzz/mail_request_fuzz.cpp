// Feeds arbitrary bytes to the mailbox rules as a received message: the texts every rule reads off it,
// the client, confirmation, subscribe and remove tests, the web form's address and fields, and the
// keyword detector's address on each line of the body. Any crash, leak or undefined behaviour is a
// fault, and so is an address that is not a bare lower-case address.
#include "mail/kit/kit_email.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/dispatch_rules.h"
#include "service/mailbox/requests.h"
#include "service/mailbox/returned_mail.h"
#include "storage/list_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

namespace {

using namespace calvetta;

// Only the start of a body is read by the keyword detector, as DisposeImap reads it.
constexpr qsizetype kExaminedBody = 16384;

storage::CListRecord FuzzList()
{
    storage::CListRecord list;
    list.main.identifier = QStringLiteral("NEWS");
    list.main.address = QStringLiteral("news@example.org");
    list.doubleOptIn = 1;
    list.subscribeKeyword = QStringLiteral("subscribe");
    list.removeKeyword = QStringLiteral("unsubscribe");
    list.ext.fieldNames = {QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("E")};
    return list;
}

void CheckAddress(const QString& address)
{
    if (address != address.toLower() || address.contains(QLatin1Char(' ')))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mail::KitEmail email;
    if (!email.SetFromReceivedText(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    static const storage::CListRecord list = FuzzList();
    const service::MessageTexts texts = service::DeriveTexts(list, email.From(), email.Subject());
    CheckAddress(texts.sender);

    const service::ListClient client{
        QStringLiteral("1"), texts.sender, QStringLiteral("send-word"), QStringLiteral("test-word"), {}};
    const std::vector<service::ListClient> clients{client};
    service::RecogniseClient(clients, texts);
    service::ConfirmsSubscription(list, texts);
    service::AsksToSubscribe(list, texts);
    service::AsksToBeRemoved(texts);

    const service::RequestForm form = service::ReadRequestForm(email, list.ext.fieldNames);
    CheckAddress(service::ExtractAddress(form.address));

    const QString body = email.Body().left(kExaminedBody);
    for (const QString& line : body.split(QLatin1Char('\n')))
        CheckAddress(service::ExtractReturnedAddress(line));
    return 0;
}
