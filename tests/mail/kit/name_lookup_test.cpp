// Name look-up with a deadline, against the machine's own resolver.
#include "mail/kit/name_lookup.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

constexpr int kWaitMs = 3000; // as the callers wait

TEST(KitSocket, ResolvesLocalhostTheSameWayEachTime)
{
    const QString address = KitSocket::dnsLookup(QStringLiteral("localhost"), kWaitMs);
    EXPECT_TRUE(address == QLatin1String("127.0.0.1") || address == QLatin1String("::1"))
        << address.toStdString();
    EXPECT_EQ(KitSocket::dnsLookup(QStringLiteral(" localhost "), kWaitMs), address);
    EXPECT_EQ(KitSocket::dnsLookup(QStringLiteral("127.0.0.1"), kWaitMs), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(KitSocket::dnsLookup(QStringLiteral("::1"), kWaitMs), QStringLiteral("::1"));
}

TEST(KitSocket, GivesNothingForNamesThatDoNotResolve)
{
    EXPECT_EQ(KitSocket::dnsLookup(QStringLiteral("no-such-host.invalid"), kWaitMs), QString());
    EXPECT_EQ(KitSocket::dnsLookup(QString(), kWaitMs), QString());
    // No time to wait: the answer is empty even for a name that would resolve, and the call returns.
    EXPECT_EQ(KitSocket::dnsLookup(QStringLiteral("late-host.invalid"), 0), QString());
}

// The look-up behind every connection: all addresses, IPv4 first, and a wait that ends on time.
TEST(LookUpHost, GivesEveryAddressOrSaysWhyNot)
{
    using namespace std::chrono_literals;
    const HostLookup local = LookUpHost(QStringLiteral("localhost"), 3s);
    EXPECT_FALSE(local.timedOut);
    ASSERT_FALSE(local.addresses.isEmpty());
    EXPECT_EQ(local.addresses.front(), QStringLiteral("127.0.0.1"));

    const HostLookup unknown = LookUpHost(QStringLiteral("no-such-host.invalid"), 3s);
    EXPECT_FALSE(unknown.timedOut);
    EXPECT_TRUE(unknown.addresses.isEmpty());

    EXPECT_TRUE(LookUpHost(QStringLiteral("late-host.invalid"), 0ms).timedOut);
}

} // namespace
} // namespace calvetta::mail
