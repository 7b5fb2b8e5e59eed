// How long the blacklist takes to test a large mailing's addresses: 1,000,000 addresses against 5,000
// entries must take no more than 2 s. The plain loop over the entries is timed on a sample and scaled,
// so that the bench itself stays quick.
#include "bench_support.h"
#include "storage/string_array_file.h"

#include <chrono>
#include <cstdio>
#include <random>

#include <QStringList>

namespace {

using calvetta::bench::Clock;
using calvetta::bench::SecondsSince;
using calvetta::bench::Word;
using calvetta::storage::CStringArrayFile;

constexpr int kEntries = 5'000;
constexpr int kAddresses = 1'000'000;
constexpr int kNaiveSampleEvery = 500; // the plain loop sees 2,000 addresses
constexpr int kBlockedShare = 100;     // one address in a hundred holds an entry
constexpr double kRequiredSeconds = 2.0;

// Entries as a blacklist holds them: whole addresses, domains, and parts of names.
QStringList MakeEntries(std::mt19937& random)
{
    QStringList entries;
    for (int i = 0; i < kEntries; ++i) {
        switch (i % 3) {
        case 0:
            entries << Word(random, 6) + QLatin1Char('@') + Word(random, 8) + QLatin1String(".com");
            break;
        case 1:
            entries << Word(random, 9) + QLatin1String(".net");
            break;
        default:
            entries << QLatin1String("promo-") + Word(random, 5);
        }
    }
    return entries;
}

QStringList MakeAddresses(std::mt19937& random, const QStringList& entries)
{
    static const char* const domains[] = {"mail.example.org", "post.example.de", "web.example.net",
                                          "inbox.example.com", "uni-hamburg.example"};
    QStringList addresses;
    addresses.reserve(kAddresses);
    for (int i = 0; i < kAddresses; ++i) {
        QString address = Word(random, 5) + QLatin1Char('.') + Word(random, 7) + QString::number(i % 977) +
                          QLatin1Char('@') + QLatin1String(domains[i % 5]);
        if (i % kBlockedShare == 0)
            address = QLatin1String("x.") + entries[qsizetype(random() % kEntries)] + QLatin1String(".relay");
        addresses << address;
    }
    return addresses;
}

bool NaiveMatchesAny(const QStringList& entries, const QString& text)
{
    for (const QString& entry : entries)
        if (text.contains(entry))
            return true;
    return false;
}

} // namespace

int main()
{
    std::mt19937 random(5000);
    const QStringList entries = MakeEntries(random);
    const QStringList addresses = MakeAddresses(random, entries);

    CStringArrayFile blacklist;
    const auto built = Clock::now();
    blacklist.SetEntries(entries);
    blacklist.MatchesAny(QStringLiteral("warm-up@example.org")); // builds the matcher
    const double buildSeconds = SecondsSince(built);

    const auto scanned = Clock::now();
    int blocked = 0;
    for (const QString& address : addresses)
        blocked += blacklist.MatchesAny(address) ? 1 : 0;
    const double matcherSeconds = SecondsSince(scanned);

    const auto naive = Clock::now();
    int sampleBlocked = 0, sampleMatcherBlocked = 0, sampled = 0;
    for (int i = 0; i < kAddresses; i += kNaiveSampleEvery, ++sampled)
        sampleBlocked += NaiveMatchesAny(entries, addresses[i]) ? 1 : 0;
    const double naiveSampleSeconds = SecondsSince(naive);
    for (int i = 0; i < kAddresses; i += kNaiveSampleEvery)
        sampleMatcherBlocked += blacklist.MatchesAny(addresses[i]) ? 1 : 0;
    const double naiveSeconds = naiveSampleSeconds * kAddresses / sampled;

    std::printf("blacklist of %d entries, %d addresses (%d blocked)\n", kEntries, kAddresses, blocked);
    std::printf("matcher:    %.3f s (building it: %.3f s)\n", matcherSeconds, buildSeconds);
    std::printf("plain loop: %.1f s, scaled from %d addresses in %.3f s\n", naiveSeconds, sampled,
                naiveSampleSeconds);
    std::printf("ratio:      %.0f times faster\n", naiveSeconds / matcherSeconds);

    if (sampleBlocked != sampleMatcherBlocked) {
        std::printf("FAILED: the matcher blocked %d of the sample, the plain loop %d\n", sampleMatcherBlocked,
                    sampleBlocked);
        return 1;
    }
    const bool met = buildSeconds + matcherSeconds <= kRequiredSeconds;
    std::printf("%s: %d addresses against %d entries within %.0f s\n", met ? "met" : "NOT MET", kAddresses,
                kEntries, kRequiredSeconds);
    return met ? 0 : 1;
}
