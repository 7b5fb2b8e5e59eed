// The clock of every program. Tests replace it to move time; nothing else reads the system clock.
#pragma once

#include <cstdint>
#include <functional>

#include <QDateTime>

namespace calvetta {

class Clock
{
public:
    // The current local time.
    static QDateTime Now();

    // Seconds since 1970, as every time is kept in memory.
    static std::int64_t NowSeconds();

    // Replaces the clock until the returned guard ends. Not for use from more than one thread.
    class Override
    {
    public:
        explicit Override(std::function<QDateTime()> now);
        explicit Override(const QDateTime& fixed);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
    };
};

} // namespace calvetta
