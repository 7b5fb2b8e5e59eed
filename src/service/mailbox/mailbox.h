// One list's mailbox as the rules for its messages see it, over POP3 or over IMAP. The rules have one body
// for both; what differs between the two is here: how a whole message is fetched, and how a message that
// has been dealt with leaves the mailbox. POP3 queues it for deletion when the session ends; IMAP moves it
// at once into the processing folder "Inbox.Calvetta" (copied there, flagged "Deleted" in the inbox).
//
// Positions are 0-based indexes into the header list that the session fetched at its start.
#pragma once

#include "mail/kit/kit_email.h"

#include <memory>

namespace calvetta::service {

enum class Transport
{
    Pop3,
    Imap,
};

class Mailbox
{
public:
    virtual ~Mailbox() = default;

    virtual Transport transport() const = 0;

    // The header message at the position (headers and the first body lines), or none.
    virtual std::unique_ptr<mail::KitEmail> Header(int position) const = 0;

    // The whole message at the position, or none when it cannot be fetched: POP3 downloads it over the
    // session's connection, IMAP fetches it by its UID.
    virtual std::unique_ptr<mail::KitEmail> FetchWhole(int position) = 0;

    // Takes the message at the position out of the mailbox. POP3: its UIDL joins the session's deletion
    // queue and it is deleted when the session ends (always true unless it has no header). IMAP: it is
    // moved now; false when the copy or the flag failed, and the message is then still in the inbox.
    virtual bool Finish(int position) = 0;

    // IMAP moves in two steps when the work on a message must not be lost to a crash: Claim copies it
    // into the processing folder before the work is stored (false: leave the message alone), and Finish
    // then only flags it. A crash in between leaves it in the inbox, to be worked again; a copy that
    // fails for good still keeps the work from being done at every pass. POP3 has nothing to claim.
    virtual bool Claim(int /*position*/) { return true; }
    virtual bool Claimed(int /*position*/) const { return false; }
};

} // namespace calvetta::service
