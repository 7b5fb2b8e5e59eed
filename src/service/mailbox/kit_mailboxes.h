// The mailbox of one session over the kit: POP3 through the list's mail session (whole messages over its
// open connection, finished messages queued for deletion at the end of the session) and IMAP through
// the session's IMAP object (whole messages by UID, finished messages moved at once).
#pragma once

#include "service/mailbox/mailbox.h"

#include <set>

namespace calvetta::mail {
class CMailSession;
class KitEmailBundle;
class KitImap;
} // namespace calvetta::mail

namespace calvetta::service {

// The folder that IMAP messages are moved into once they have been dealt with.
inline const QString kProcessedFolder = QStringLiteral("Inbox.Calvetta");

class Pop3Mailbox final : public Mailbox
{
public:
    Pop3Mailbox(mail::CMailSession& session, const mail::KitEmailBundle& bundle)
        : m_session(session), m_bundle(bundle)
    {}

    Transport transport() const override { return Transport::Pop3; }
    std::unique_ptr<mail::KitEmail> Header(int position) const override;
    std::unique_ptr<mail::KitEmail> FetchWhole(int position) override;
    // Queues the message's UIDL once, however often it is finished.
    bool Finish(int position) override;

private:
    mail::CMailSession& m_session;
    const mail::KitEmailBundle& m_bundle;
};

class ImapMailbox final : public Mailbox
{
public:
    ImapMailbox(mail::KitImap& imap, const mail::KitEmailBundle& bundle) : m_imap(imap), m_bundle(bundle) {}

    Transport transport() const override { return Transport::Imap; }
    std::unique_ptr<mail::KitEmail> Header(int position) const override;
    std::unique_ptr<mail::KitEmail> FetchWhole(int position) override;
    // Moves the message; a message already moved, or claimed, in this session is not copied again.
    bool Finish(int position) override;
    bool Claim(int position) override;
    bool Claimed(int position) const override { return m_copied.contains(position); }

private:
    mail::KitImap& m_imap;
    const mail::KitEmailBundle& m_bundle;
    std::set<int> m_copied, m_moved;
};

// A message's move to the processing folder, in two halves: the copy, and then (only after a copy that
// succeeded) the "Deleted" flag in the inbox. Each is true when it succeeded.
bool CopyImapMessage(mail::KitImap& imap, const mail::KitEmailBundle& bundle, int index);
bool FlagImapMessageDeleted(mail::KitImap& imap, const mail::KitEmailBundle& bundle, int index);

} // namespace calvetta::service
