// One piece of work off the window's thread: provider detection, the mailbox test, the SMTP probe,
// the test open of an outside source. The page stays responsive and keeps its Back and Next off while
// the work runs; closing the sheet stops the work and waits for it, and what the work had still to say
// to the page is dropped, so a worker never writes into a page that is gone.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <QObject>

namespace calvetta::wizard {

class BackgroundTask : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(const std::atomic_bool& cancel)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    // Runs `work` on a thread of its own. `finished` runs afterwards on the window's thread, unless
    // Stop came first. The work must not touch widgets; it reports through Post. One task at a time:
    // false when one is still running, and false when no thread can be had.
    bool Start(Work work, std::function<void()> finished);
    bool Running() const { return m_running; }
    // Asks the work to end (its cancel flag) and waits for it; `finished` and posted steps are dropped.
    void Stop();
    // From the work: runs `step` on the window's thread, in order, unless the task was stopped by then.
    void Post(std::function<void()> step);

private:
    void Join();

    std::thread m_thread;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
    // Each run has a number; Stop moves the current number on, so that what a stopped run still
    // posts, or its end, is dropped. The number of the running work is written before its thread
    // starts and read by Post on that thread.
    unsigned m_generation = 0;
    unsigned m_runGeneration = 0;
};

} // namespace calvetta::wizard
