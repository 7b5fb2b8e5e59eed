// Identifiers and the clock they are made from.
#include "platform/clock.h"
#include "platform/identifier.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <QSet>

namespace calvetta {
namespace {

TEST(Identifier, PrintsTheLowWordFirstInUpperCaseHexWithoutPadding)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00"},
        {0x0000'0001'0000'000Full, "F1"},
        {0x01BF'53EB'256D'4000ull, "256D40001BF53EB"},
        {0x01DA'6F09'0A3B'09B2ull, "A3B09B21DA6F09"},
        {0xFFFF'FFFF'FFFF'FFFFull, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& [intervals, text] : cases)
        EXPECT_EQ(FormatIdentifier(intervals), QLatin1String(text)) << text;
}

TEST(Identifier, CountsTheLocalWallClockFrom1601)
{
    const auto local = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    };
    EXPECT_EQ(IntervalsSince1601(local(1601, 1, 1, 0, 0, 0, 0)), 0u);
    EXPECT_EQ(IntervalsSince1601(local(2000, 1, 1, 0, 0, 0, 0)), 125'911'584'000'000'000u);
    EXPECT_EQ(FormatIdentifier(IntervalsSince1601(local(2024, 3, 5, 14, 30, 15, 250))),
              QStringLiteral("A3B09B201DA6F09"));
}

TEST(Identifier, FollowsTheClockAndNeverRepeatsWhenItStandsStillOrGoesBack)
{
    // A moment that no other test reaches, so the first identifier is the clock's own.
    const QDateTime moment(QDate(2200, 6, 1), QTime(12, 0), Qt::LocalTime);
    const std::uint64_t intervals = IntervalsSince1601(moment);
    {
        const Clock::Override fixed(moment);
        EXPECT_EQ(NewIdentifier(), FormatIdentifier(intervals));
        EXPECT_EQ(NewIdentifier(), FormatIdentifier(intervals + 1));
    }
    const Clock::Override earlier(moment.addSecs(-3600));
    EXPECT_EQ(NewIdentifier(), FormatIdentifier(intervals + 2));
}

TEST(Identifier, AHundredThousandInATightLoopAreAllDistinct)
{
    constexpr int kCount = 100'000;
    QSet<QString> seen;
    seen.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        seen.insert(NewIdentifier());
    EXPECT_EQ(seen.size(), kCount);
}

TEST(Identifier, ThreadsAskingAtOnceGetDistinctIdentifiers)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 20'000;
    std::vector<std::vector<QString>> made(kThreads);
    std::vector<std::thread> threads;
    for (auto& mine : made)
        threads.emplace_back([&mine] {
            for (int i = 0; i < kEach; ++i)
                mine.push_back(NewIdentifier());
        });
    for (auto& thread : threads)
        thread.join();

    QSet<QString> seen;
    for (const auto& mine : made)
        for (const QString& identifier : mine)
            seen.insert(identifier);
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

TEST(Clock, AnOverrideHoldsUntilItEndsAndNestedOnesRestoreTheOuter)
{
    const QDateTime outer(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    const QDateTime inner(QDate(2031, 1, 1), QTime(0, 0), Qt::LocalTime);
    {
        const Clock::Override fixed(outer);
        EXPECT_EQ(Clock::Now(), outer);
        EXPECT_EQ(Clock::NowSeconds(), outer.toSecsSinceEpoch());
        {
            int calls = 0;
            const Clock::Override moving([&] { return inner.addSecs(++calls); });
            EXPECT_EQ(Clock::Now(), inner.addSecs(1));
            EXPECT_EQ(Clock::NowSeconds(), inner.addSecs(2).toSecsSinceEpoch());
        }
        EXPECT_EQ(Clock::Now(), outer);
    }
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}

} // namespace
} // namespace calvetta
