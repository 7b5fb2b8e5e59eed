// What the benchmarks share: a stopwatch and made-up words for addresses.
#pragma once

#include <chrono>
#include <random>

#include <QString>

namespace calvetta::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline QString Word(std::mt19937& random, int length)
{
    QString word;
    for (int i = 0; i < length; ++i)
        word += QLatin1Char(char('a' + random() % 26));
    return word;
}

} // namespace calvetta::bench
