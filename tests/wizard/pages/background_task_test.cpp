// The wizard's workers: what a worker reports reaches the page in order, and a sheet closed while one
// runs stops it at once and hears nothing more of it.
#include "wizard/pages/background_task.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <QCoreApplication>
#include <QTest>

namespace calvetta::wizard {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundTask, ReportsInOrderAndEndsOnTheWindowThread)
{
    BackgroundTask task;
    QStringList lines;
    bool finished = false;
    const auto window = std::this_thread::get_id();
    ASSERT_TRUE(task.Start(
        [&](const std::atomic_bool&) {
            for (int line = 1; line <= 3; ++line)
                task.Post([&lines, line] { lines << QString::number(line); });
        },
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), window);
            finished = true;
        }));
    EXPECT_FALSE(task.Start([](const std::atomic_bool&) {}, {})) << "one worker at a time";
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }));
    EXPECT_EQ(lines, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_FALSE(task.Running());
}

TEST(BackgroundTask, AStoppedWorkerIsCancelledAndHeardNoMore)
{
    BackgroundTask task;
    bool heard = false;
    ASSERT_TRUE(task.Start(
        [&](const std::atomic_bool& cancel) {
            while (!cancel)
                std::this_thread::sleep_for(5ms);
            task.Post([&] { heard = true; });
        },
        [&] { heard = true; }));
    const auto before = std::chrono::steady_clock::now();
    task.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_FALSE(heard);
    EXPECT_FALSE(task.Running());
}

} // namespace
} // namespace calvetta::wizard
