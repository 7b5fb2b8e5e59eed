// Makes the next recipient's message on a thread of its own, while the run's thread sends the last one
// and writes its job row: making a personal message of 20 KB in its wire form costs about as much as
// everything else that a recipient needs, and on one thread the two would take turns.
#pragma once

#include "service/mailing/job_message.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace calvetta::service {

class MessageMaker
{
public:
    using Make = std::function<JobParcel(const JobRecipient&)>;

    // `make` runs on the maker's thread only, one recipient at a time.
    explicit MessageMaker(Make make);
    // Waits for the message being made, then ends the thread.
    ~MessageMaker();
    MessageMaker(const MessageMaker&) = delete;
    MessageMaker& operator=(const MessageMaker&) = delete;

    // Starts making the recipient's message; one that was made and not taken is dropped.
    void Start(JobRecipient recipient);
    // The message for the address once it is made; nullopt when none was started for it. Either way
    // the maker is idle afterwards.
    std::optional<JobParcel> Take(const QString& address);

private:
    void Run();

    const Make m_make;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<JobRecipient> m_waiting; // started, not yet being made
    bool m_making = false;
    std::optional<JobParcel> m_made;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace calvetta::service
