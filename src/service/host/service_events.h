// The two events between the worker and the thread that started it: the stop event, which asks the worker
// to stop, and the finished event, which the worker sets when its loop has ended. Both stay set once set.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace calvetta::service {

class ManualResetEvent
{
public:
    void Set();
    bool IsSet() const;
    // True when the event is set, at once or within the time.
    bool Wait(std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

enum class StopKind
{
    // The stop control: the running mailing ends as finished, with its report.
    Stop,
    // The machine is going down: the service ends after the current recipient and leaves the mailing
    // to be resumed at the next start.
    Shutdown,
};

class StopEvent
{
public:
    // A shutdown outranks a stop that came before it: the mailing is then left to be resumed.
    void Set(StopKind kind);
    bool IsSet() const { return m_event.IsSet(); }
    bool Wait(std::chrono::milliseconds limit) const { return m_event.Wait(limit); }
    // Meaningful once the event is set.
    StopKind kind() const { return m_kind; }

private:
    ManualResetEvent m_event;
    std::atomic<StopKind> m_kind = StopKind::Stop;
};

} // namespace calvetta::service
