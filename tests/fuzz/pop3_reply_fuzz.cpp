// Feeds arbitrary bytes to the POP3 client as everything a server says in one mailbox session, as the
// service runs it: login, the UIDL listing and TOP of each message, RETR of each, DELE of all and QUIT.
// Any crash, leak, undefined behaviour or hang is a fault.
#include "mail/kit/kit_mailer.h"
#include "scripted_peer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto peer = calvetta::fuzz::PeerSaying(data, size);

    calvetta::mail::KitMailer mailer;
    mailer.SetPopHost(QStringLiteral("127.0.0.1"));
    mailer.SetPopPort(peer->port());
    mailer.SetPopUsername(QStringLiteral("list"));
    mailer.SetPopPassword(QStringLiteral("secret"));
    mailer.SetConnectTimeout(calvetta::fuzz::kPeerTimeout);
    mailer.SetReadTimeout(calvetta::fuzz::kPeerTimeout);
    // The service reads the header and two body lines of each message first.
    if (const auto headers = mailer.GetAllHeaders(2)) {
        calvetta::mail::KitStringArray uidls;
        for (int i = 0; i < headers->MessageCount(); ++i) {
            const auto header = headers->GetEmail(i);
            header->Subject();
            if (const auto whole = mailer.GetFullEmail(*header))
                whole->Body();
            uidls.append(header->Uidl());
        }
        mailer.DeleteMultiple(uidls);
    }
    mailer.Pop3EndSession();
    return 0;
}
