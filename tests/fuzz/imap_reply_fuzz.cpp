// Feeds arbitrary bytes to the IMAP client as everything a server says in one mailbox session, as the
// service runs it: login, the processing folder, SELECT, the header summaries of every message the
// server counts, and for each its flags, the whole message, the copy and the "Deleted" flag; then
// EXPUNGE, CLOSE and LOGOUT. Any crash, leak, undefined behaviour or hang is a fault.
#include "mail/kit/kit_imap.h"
#include "scripted_peer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto peer = calvetta::fuzz::PeerSaying(data, size);

    calvetta::mail::KitImap imap;
    imap.SetPort(peer->port());
    imap.SetConnectTimeout(calvetta::fuzz::kPeerTimeout);
    imap.SetReadTimeout(calvetta::fuzz::kPeerTimeout);
    if (!imap.Connect(QStringLiteral("127.0.0.1")) ||
        !imap.Login(QStringLiteral("list"), QStringLiteral("secret")))
        return 0;
    imap.CreateMailbox(QStringLiteral("Inbox.Calvetta"));
    if (!imap.SelectMailbox(QStringLiteral("INBOX")) || imap.NumMessages() <= 0)
        return 0;
    if (const auto headers = imap.FetchSequenceHeaders(1, imap.NumMessages())) {
        for (int i = 0; i < headers->MessageCount(); ++i) {
            const auto header = headers->GetEmail(i);
            if (imap.GetMailFlag(*header, QStringLiteral("Deleted")))
                continue;
            if (const auto whole = imap.FetchSingle(header->GetImapUid(), true))
                whole->Body();
            if (imap.Copy(header->GetImapUid(), true, QStringLiteral("Inbox.Calvetta")))
                imap.SetMailFlag(*header, QStringLiteral("Deleted"), true);
        }
    }
    imap.ExpungeAndClose();
    return 0;
}
