// The fixed values of outside parties that some checks compare with: a large webmail provider's
// mail daemon, two challenge-response services, and providers' auto-responders. They belong to others
// and change without notice, so none is built in: the checks that need them stand in their places and
// match nothing while a value is empty. The tests hand in values of their own to show those checks.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace calvetta::service::bounce {

struct OutsideParties
{
    // The webmail provider's mail daemon, and the mail domain that the bare names in its reports
    // belong to.
    QByteArray webmailDaemon;
    QByteArray webmailDomain;
    // A challenge-response service: the label of its domain in its senders' addresses, and its no-reply
    // address in Errors-to.
    QByteArray challengeLabel;
    QByteArray challengeNoReply;
    // A further challenge-response service: the web host that its challenges link to.
    QByteArray challengeWebHost;
    // Providers' auto-responder addresses, compared with the sender in exact case.
    QByteArrayList autoResponders;
};

} // namespace calvetta::service::bounce
