// The values of two placeholders: the random identifier of a message and a linked database's numbers.
#include "platform/clock.h"
#include "platform/identifier.h"
#include "service/host/placeholder_values.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace calvetta::service {
namespace {

TEST(MakeUniqueId, KeepsItsFormAndNeverRepeatsWhileTheClockStandsStill)
{
    // A moment that no other test reaches, so that the time part is the clock's own.
    const QDateTime moment(QDate(2190, 2, 3), QTime(4, 5, 6, 7), Qt::LocalTime);
    const Clock::Override fixed(moment);
    const QString lowWord = QString::number(static_cast<quint32>(IntervalsSince1601(moment)), 16).toUpper();

    constexpr int kCalls = 10'000;
    const QRegularExpression form(QStringLiteral("^([0-9A-F]+)\\.[0-9A-F]{1,8}$"));
    QSet<QString> seen;
    for (int call = 0; call < kCalls; ++call) {
        const QString id = MakeUniqueId();
        const auto match = form.match(id);
        ASSERT_TRUE(match.hasMatch()) << id.toStdString();
        if (call == 0) {
            EXPECT_EQ(match.captured(1), lowWord);
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), kCalls);
}

TEST(StripDecimalZero, TakesTheZeroOffWholeNumbersOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123.0", "123"}, {"7.0", "7"},       {"0.0", "0"},     {"-5.0", "-5.0"},   {"1.5.0", "1.5.0"},
        {".0", ".0"},     {"12.00", "12.00"}, {"12.5", "12.5"}, {"abc.0", "abc.0"}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StripDecimalZero(QLatin1String(text)), QLatin1String(expected)) << text;
}

} // namespace
} // namespace calvetta::service
