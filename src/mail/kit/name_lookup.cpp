#include "mail/kit/name_lookup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace calvetta::mail {
namespace {

using AddressBytes = std::vector<unsigned char>;

// What the look-up thread and the waiting caller share; whichever of them finishes last frees it.
struct Lookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QStringList addresses; // IPv4 first
    QString lowest;        // the lowest IPv4 address, else the lowest IPv6 one
};

QString AddressText(int family, const AddressBytes& bytes)
{
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(family, bytes.data(), text, sizeof text) ? QString::fromLatin1(text) : QString();
}

void AddTexts(int family, const std::vector<AddressBytes>& addresses, QStringList& texts)
{
    for (const AddressBytes& bytes : addresses)
        if (const QString text = AddressText(family, bytes); !text.isEmpty() && !texts.contains(text))
            texts << text;
}

void Resolve(const std::string& host, const std::shared_ptr<Lookup>& lookup)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    std::vector<AddressBytes> v4, v6;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) == 0) {
        for (const addrinfo* entry = results; entry; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(
                    &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
                v4.emplace_back(bytes, bytes + sizeof(in_addr));
            } else if (entry->ai_family == AF_INET6) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(
                    &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr);
                v6.emplace_back(bytes, bytes + sizeof(in6_addr));
            }
        }
        freeaddrinfo(results);
    }
    QStringList addresses;
    AddTexts(AF_INET, v4, addresses);
    AddTexts(AF_INET6, v6, addresses);
    const bool useV4 = !v4.empty();
    const auto& family = useV4 ? v4 : v6;
    const QString lowest = family.empty() ? QString()
                                          : AddressText(useV4 ? AF_INET : AF_INET6,
                                                        *std::min_element(family.begin(), family.end()));

    const std::lock_guard lock(lookup->mutex);
    lookup->addresses = addresses;
    lookup->lowest = lowest;
    lookup->finished = true;
    lookup->done.notify_all();
}

// The look-up as far as it came within the wait; the thread goes on alone when it is not finished.
struct Outcome
{
    bool finished = false;
    QStringList addresses;
    QString lowest;
};

Outcome Run(const QString& host, std::chrono::milliseconds maxWait)
{
    const QString name = host.trimmed();
    if (name.isEmpty())
        return {true, {}, {}};
    // No time at all is a look-up that did not finish, however fast the resolver would have been.
    if (maxWait <= std::chrono::milliseconds(0))
        return {false, {}, {}};
    auto lookup = std::make_shared<Lookup>();
    std::thread(Resolve, name.toStdString(), lookup).detach();
    std::unique_lock lock(lookup->mutex);
    lookup->done.wait_for(lock, maxWait, [&] { return lookup->finished; });
    return {lookup->finished, lookup->addresses, lookup->lowest};
}

} // namespace

HostLookup LookUpHost(const QString& host, std::chrono::milliseconds maxWait)
{
    const Outcome outcome = Run(host, maxWait);
    return {!outcome.finished, outcome.addresses};
}

QString KitSocket::dnsLookup(const QString& host, int maxWaitMs)
{
    return Run(host, std::chrono::milliseconds(maxWaitMs)).lowest;
}

} // namespace calvetta::mail
