// Host name look-up with a deadline. getaddrinfo cannot be interrupted and may wait on a silent
// resolver far longer than a caller can, so it runs on a thread of its own that the caller leaves
// behind when the wait is over; that thread ends when the resolver answers and drops its result.
#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

namespace calvetta::mail {

// What a look-up found by its deadline.
struct HostLookup
{
    bool timedOut = false; // the resolver had not answered when the wait was over
    QStringList addresses; // IPv4 before IPv6, each family in the resolver's order; empty when none
};

// Every address of the host as text, within `maxWait`. A host given as an address is its own answer.
HostLookup LookUpHost(const QString& host, std::chrono::milliseconds maxWait);

class KitSocket
{
public:
    // The host's address as text: its IPv4 address, else its IPv6 address; of several, the lowest,
    // so that a host whose resolver rotates its records still gives the same text each time. Empty
    // when the host does not resolve within `maxWaitMs` milliseconds.
    static QString dnsLookup(const QString& host, int maxWaitMs);
};

} // namespace calvetta::mail
