// Identifiers are made from the local wall clock, as the stored identifiers of older installations were,
// so that new ones sort with them.
#include "platform/identifier.h"

#include "platform/clock.h"

#include <mutex>

namespace calvetta {

namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr std::int64_t kIntervalsPerMillisecond = 10'000;
constexpr std::int64_t kMillisecondsPerSecond = 1'000;

QString UpperHex(std::uint32_t word)
{
    return QString::number(word, 16).toUpper();
}

} // namespace

std::uint64_t IntervalsSince1601(const QDateTime& localTime)
{
    if (!localTime.isValid())
        return 0;
    // The count is of the wall-clock fields, as if they were UTC: that is how the local time becomes a
    // file time, and it keeps identifiers free of the time zone's offset.
    const QDateTime local = localTime.toLocalTime();
    const QDateTime fields(local.date(), local.time(), Qt::UTC);
    const std::int64_t msSince1601 =
        fields.toMSecsSinceEpoch() + kSecondsFrom1601To1970 * kMillisecondsPerSecond;
    return msSince1601 > 0 ? static_cast<std::uint64_t>(msSince1601) * kIntervalsPerMillisecond : 0;
}

QString FormatIdentifier(std::uint64_t intervalsSince1601)
{
    const auto low = static_cast<std::uint32_t>(intervalsSince1601);
    const auto high = static_cast<std::uint32_t>(intervalsSince1601 >> 32);
    return UpperHex(low) + UpperHex(high);
}

std::uint64_t NewIdentifierMoment()
{
    static std::mutex mutex;
    static std::uint64_t last = 0;

    const std::uint64_t now = IntervalsSince1601(Clock::Now());
    const std::lock_guard lock(mutex);
    // The clock moves in milliseconds, and may be set back; the count never does.
    last = now > last ? now : last + 1;
    return last;
}

QString NewIdentifier()
{
    return FormatIdentifier(NewIdentifierMoment());
}

} // namespace calvetta
