#include "service/mailing/message_maker.h"

#include <utility>

namespace calvetta::service {

MessageMaker::MessageMaker(Make make) : m_make(std::move(make)), m_thread([this] { Run(); })
{}

MessageMaker::~MessageMaker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

void MessageMaker::Start(JobRecipient recipient)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(recipient));
    }
    m_changed.notify_all();
}

bool MessageMaker::Queued(const QString& address) const
{
    return (!m_made.empty() && m_made.front().address == address) ||
           (m_made.empty() && m_making == address) ||
           (m_made.empty() && !m_making && !m_waiting.empty() && m_waiting.front().address == address);
}

std::optional<JobParcel> MessageMaker::Take(const QString& address)
{
    std::unique_lock lock(m_mutex);
    if (!Queued(address)) {
        ++m_generation;
        m_waiting.clear();
        m_made.clear();
        m_changed.wait(lock, [this] { return !m_making; });
        return std::nullopt;
    }
    m_changed.wait(lock, [this] { return !m_made.empty(); });
    JobParcel parcel = std::move(m_made.front());
    m_made.pop_front();
    return parcel;
}

void MessageMaker::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_waiting.empty(); });
        if (m_ending)
            return;
        const JobRecipient recipient = std::move(m_waiting.front());
        m_waiting.pop_front();
        const int generation = m_generation;
        m_making = recipient.address;
        lock.unlock();
        JobParcel parcel = m_make(recipient);
        lock.lock();
        m_making.reset();
        if (generation == m_generation)
            m_made.push_back(std::move(parcel));
        m_changed.notify_all();
    }
}

} // namespace calvetta::service
