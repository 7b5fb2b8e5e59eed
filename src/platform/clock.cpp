// The one reader of the system clock, so that a test can put every program part at a moment of its choosing.
#include "platform/clock.h"

#include <utility>
#include <vector>

namespace calvetta {

namespace {

// The replacements in force, innermost last; nested guards restore the clock that was there before.
std::vector<std::function<QDateTime()>>& Replacements()
{
    static std::vector<std::function<QDateTime()>> replacements;
    return replacements;
}

} // namespace

QDateTime Clock::Now()
{
    const auto& replacements = Replacements();
    return replacements.empty() ? QDateTime::currentDateTime() : replacements.back()();
}

std::int64_t Clock::NowSeconds()
{
    return Now().toSecsSinceEpoch();
}

Clock::Override::Override(std::function<QDateTime()> now)
{
    Replacements().push_back(std::move(now));
}

Clock::Override::Override(const QDateTime& fixed) : Override([fixed] { return fixed; })
{}

Clock::Override::~Override()
{
    Replacements().pop_back();
}

} // namespace calvetta
