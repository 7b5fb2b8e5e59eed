// How the messages that a list's synchronisation sends leave: stamped with their Message-ID and mailer
// name, then written into the list's pickup folder (SMTP mode 4) or sent over the pass's SMTP connection,
// which is renewed once EXTMAXCON messages have gone over it. Responses count towards that limit;
// forwards are held to it but do not count.
#pragma once

#include <QString>

namespace calvetta::mail {
class KitEmail;
}

namespace calvetta::service {

struct ListWork;

enum class ConnectionShare
{
    Counted,   // a response
    Uncounted, // a forward
};

struct Delivery
{
    QString error; // empty when the message went out
    // The server refused it for good (a 5xx reply), or it cannot be sent as it stands: sending it again
    // would only be refused again.
    bool refused = false;
    // The server cannot be reached (down, unreachable, or it says 421), or it refuses the list's account
    // rather than the message: no new connection opened after
    // the failure. What else the list has to send waits for a later pass rather than each message
    // waiting out the time-out.
    bool serverDown = false;
};

// Delivers the message to the recipient. A refused SMTP send gives `refusedText` with the session's
// SMTP error text in place of its %1; a pickup file that cannot be written gives "ERROR: Cannot save
// message: %s".
Delivery DeliverMessage(ListWork& work, mail::KitEmail& email, const QString& recipient,
                        ConnectionShare share, const QString& refusedText);

} // namespace calvetta::service
