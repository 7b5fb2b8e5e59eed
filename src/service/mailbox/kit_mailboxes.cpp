#include "service/mailbox/kit_mailboxes.h"

#include "mail/compose/mail_session.h"
#include "mail/kit/kit_imap.h"

namespace calvetta::service {

std::unique_ptr<mail::KitEmail> Pop3Mailbox::Header(int position) const
{
    return m_bundle.GetEmail(position);
}

std::unique_ptr<mail::KitEmail> Pop3Mailbox::FetchWhole(int position)
{
    const auto header = Header(position);
    return header ? m_session.GetFullEmail(*header) : nullptr;
}

bool Pop3Mailbox::Finish(int position)
{
    const auto header = Header(position);
    if (!header)
        return false;
    // The kit keeps the UIDL beside the message and also writes it as X-UIDL; either will do.
    QString uidl = header->Uidl();
    if (uidl.isEmpty())
        uidl = header->Header(QStringLiteral("X-UIDL")).trimmed();
    // A message without an id cannot be named in the deletion, and one unknown id would keep the whole
    // batch on the server.
    if (uidl.isEmpty())
        return false;
    if (!m_session.DeletionQueue().contains(uidl))
        m_session.DeletionQueue().append(uidl);
    return true;
}

std::unique_ptr<mail::KitEmail> ImapMailbox::Header(int position) const
{
    return m_bundle.GetEmail(position);
}

std::unique_ptr<mail::KitEmail> ImapMailbox::FetchWhole(int position)
{
    const auto header = Header(position);
    return header ? m_imap.FetchSingle(header->GetImapUid(), true) : nullptr;
}

bool ImapMailbox::Claim(int position)
{
    if (m_copied.contains(position) || m_moved.contains(position))
        return true;
    if (!CopyImapMessage(m_imap, m_bundle, position))
        return false;
    m_copied.insert(position);
    return true;
}

bool ImapMailbox::Finish(int position)
{
    // A second copy would leave the message twice in the processing folder.
    if (m_moved.contains(position))
        return true;
    if (!Claim(position) || !FlagImapMessageDeleted(m_imap, m_bundle, position))
        return false;
    m_moved.insert(position);
    return true;
}

bool CopyImapMessage(mail::KitImap& imap, const mail::KitEmailBundle& bundle, int index)
{
    const auto email = bundle.GetEmail(index);
    return email && imap.Copy(email->GetImapUid(), true, kProcessedFolder);
}

bool FlagImapMessageDeleted(mail::KitImap& imap, const mail::KitEmailBundle& bundle, int index)
{
    const auto email = bundle.GetEmail(index);
    return email && imap.SetMailFlag(*email, QStringLiteral("Deleted"), true);
}

} // namespace calvetta::service
