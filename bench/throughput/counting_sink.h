// Postfix's smtp-sink with its running counter, so that a bench knows when each message arrived, as the
// sink itself saw it, without the sink writing anything to disk.
#pragma once

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

namespace calvetta::bench {

class CountingSink
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Starts <postfixRoot>/usr/sbin/smtp-sink on a free loopback port; throws std::runtime_error when it
    // does not listen.
    explicit CountingSink(const QString& postfixRoot);
    ~CountingSink();
    CountingSink(const CountingSink&) = delete;
    CountingSink& operator=(const CountingSink&) = delete;

    quint16 port() const { return m_port; }
    // The messages taken so far, over all connections.
    int Count() const;
    // Waits until at least `count` messages have been taken; false when `limit` passed first.
    bool WaitFor(int count, std::chrono::seconds limit) const;
    // When the sink took message `number` (from 1), at its final dot.
    TimePoint Arrival(int number) const;

private:
    void ReadCounter();

    testing::TempFolder m_folder;
    int m_counter = -1; // the reading end of the fifo that the sink prints into
    quint16 m_port = 0;
    std::unique_ptr<testing::ChildProcess> m_process;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<TimePoint> m_arrivals;
    std::thread m_reader;
};

} // namespace calvetta::bench
