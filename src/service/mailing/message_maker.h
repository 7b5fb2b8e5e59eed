// Makes the messages of the recipients next in line on a thread of its own, while the run's thread sends
// and writes the job rows: making a personal message of 20 KB in its wire form costs about as much as
// everything else that a recipient needs, and on one thread the two would take turns.
#pragma once

#include "service/mailing/job_message.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace calvetta::service {

class MessageMaker
{
public:
    using Make = std::function<JobParcel(const JobRecipient&)>;

    // `make` runs on the maker's thread only, one recipient after the other.
    explicit MessageMaker(Make make);
    // Waits for the message being made, then ends the thread.
    ~MessageMaker();
    MessageMaker(const MessageMaker&) = delete;
    MessageMaker& operator=(const MessageMaker&) = delete;

    // Queues the recipient's message, to be made after those queued before it.
    void Start(JobRecipient recipient);
    // The message for the address, waiting until it is made, when it was the next one queued. nullopt
    // when it was not: the queue is then dropped, and nothing is being made when Take returns.
    std::optional<JobParcel> Take(const QString& address);

private:
    void Run();
    bool Queued(const QString& address) const;

    const Make m_make;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<JobRecipient> m_waiting;
    std::optional<QString> m_making; // the address being made
    std::deque<JobParcel> m_made;
    int m_generation = 0; // a message made for a dropped queue is dropped too
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace calvetta::service
