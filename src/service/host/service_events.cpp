#include "service/host/service_events.h"

namespace calvetta::service {

void ManualResetEvent::Set()
{
    {
        const std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

bool ManualResetEvent::IsSet() const
{
    const std::lock_guard lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::Wait(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_set; });
}

void StopEvent::Set(StopKind kind)
{
    if (kind == StopKind::Shutdown || !m_event.IsSet())
        m_kind = kind;
    m_event.Set();
}

} // namespace calvetta::service
