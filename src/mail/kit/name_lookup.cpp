#include "mail/kit/name_lookup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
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

// What the look-up thread and the waiting caller share; whichever of them finishes last frees it.
struct Lookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QString address;
};

// The address to report: IPv4 before IPv6, and the lowest of a family.
QString ChooseAddress(const addrinfo* results)
{
    std::vector<std::vector<unsigned char>> v4;
    std::vector<std::vector<unsigned char>> v6;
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
    const bool useV4 = !v4.empty();
    const auto& family = useV4 ? v4 : v6;
    if (family.empty())
        return {};
    const auto& lowest = *std::min_element(family.begin(), family.end());
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(useV4 ? AF_INET : AF_INET6, lowest.data(), text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

void Resolve(const std::string& host, const std::shared_ptr<Lookup>& lookup)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    QString address;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) == 0) {
        address = ChooseAddress(results);
        freeaddrinfo(results);
    }
    const std::lock_guard lock(lookup->mutex);
    lookup->address = address;
    lookup->finished = true;
    lookup->done.notify_all();
}

} // namespace

QString KitSocket::dnsLookup(const QString& host, int maxWaitMs)
{
    const QString name = host.trimmed();
    if (name.isEmpty())
        return {};
    auto lookup = std::make_shared<Lookup>();
    std::thread(Resolve, name.toStdString(), lookup).detach();
    std::unique_lock lock(lookup->mutex);
    lookup->done.wait_for(lock, std::chrono::milliseconds(std::max(maxWaitMs, 0)),
                          [&] { return lookup->finished; });
    return lookup->finished ? lookup->address : QString();
}

} // namespace calvetta::mail
