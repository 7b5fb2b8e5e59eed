#include "service/mailing/message_maker.h"

namespace calvetta::service {

MessageMaker::MessageMaker(Make make) : m_make(std::move(make)), m_thread([this] { Run(); })
{}

MessageMaker::~MessageMaker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_waiting.reset();
    }
    m_changed.notify_all();
    m_thread.join();
}

void MessageMaker::Start(JobRecipient recipient)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(recipient);
        m_made.reset();
    }
    m_changed.notify_all();
}

std::optional<JobParcel> MessageMaker::Take(const QString& address)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_waiting && !m_making; });
    std::optional<JobParcel> made = std::exchange(m_made, std::nullopt);
    if (made && made->address != address)
        return std::nullopt;
    return made;
}

void MessageMaker::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || m_waiting; });
        if (m_ending)
            return;
        const JobRecipient recipient = *std::exchange(m_waiting, std::nullopt);
        m_making = true;
        lock.unlock();
        JobParcel parcel = m_make(recipient);
        lock.lock();
        m_making = false;
        // A newer start while this one was made takes its place.
        if (!m_waiting)
            m_made = std::move(parcel);
        m_changed.notify_all();
    }
}

} // namespace calvetta::service
