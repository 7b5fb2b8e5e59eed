// Feeds arbitrary bytes to the SMTP client as everything a server says in one session: the greeting,
// the EHLO (or HELO) reply with its extensions, AUTH, and the replies to two messages and QUIT. The
// first byte chooses whether the account logs in. Any crash, leak, undefined behaviour or hang is a
// fault.
#include "mail/kit/kit_mailer.h"
#include "scripted_peer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool logIn = (data[0] & 1) != 0;
    const auto peer = calvetta::fuzz::PeerSaying(data + 1, size - 1);

    calvetta::mail::KitMailer mailer;
    mailer.SetSmtpHost(QStringLiteral("127.0.0.1"));
    mailer.SetSmtpPort(peer->port());
    mailer.SetConnectTimeout(calvetta::fuzz::kPeerTimeout);
    mailer.SetReadTimeout(calvetta::fuzz::kPeerTimeout);
    if (logIn) {
        mailer.SetSmtpUsername(QStringLiteral("list"));
        mailer.SetSmtpPassword(QStringLiteral("secret"));
    }
    const QByteArray message =
        "From: <list@example.org>\r\nTo: <ann@example.org>\r\nSubject: Hi\r\n\r\n.dot\r\n";
    if (mailer.OpenSmtpConnection()) {
        mailer.SendMime(QStringLiteral("list@example.org"), QStringLiteral("ann@example.org"), message);
        mailer.SendMime(QStringLiteral("list@example.org"), QStringLiteral("bob@example.org"), message);
    }
    mailer.LastErrorText();
    mailer.CloseSmtpConnection();
    return 0;
}
