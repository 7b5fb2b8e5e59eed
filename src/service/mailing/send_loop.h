// The send loop of a mailing run: one personal message to every recipient of the job table that has not
// been delivered yet, then up to RETRY retry passes over those that failed. It keeps the job table and the
// run's counters current after every recipient, publishes the progress, keeps to the list's sending limit
// (a pause of hours after so many deliveries) and break (seconds after so many messages), opens a fresh
// SMTP connection every EXTMAXCON messages, and stops before the next recipient when asked to.
#pragma once

#include "service/mailing/job_database.h"
#include "service/mailing/mailing_host.h"
#include "service/mailing/task_run_state.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

// Where a recipient's personal values come from.
class RecipientData
{
public:
    virtual ~RecipientData() = default;
    // Called once before the first recipient; false when the source cannot be reached (logged).
    virtual bool Begin() { return true; }
    // The values of the recipient's custom fields in the order of the list's names; nullopt when the
    // recipient is not found: that attempt fails and the address is not retried in this run. Throws
    // db::DatabaseError when the source cannot answer; the loop then ends by that error.
    virtual std::optional<QStringList> Fields(const QString& address) = 0;
    // Counts a delivery for a recipient that Fields found, where the list keeps such a count. The loop
    // may look up the next recipients before it counts the last one.
    virtual void CountDelivery(const QString& /*address*/) {}
};

// How a message leaves.
class MessageSender
{
public:
    virtual ~MessageSender() = default;
    // True when the server accepted the message or it was written into the pickup folder. A failure is
    // logged by the sender. `meanwhile` runs at most once, while a server takes the message in and
    // before its answer is read; a sender that waits for no server need not run it.
    virtual bool Send(const QString& address, const QStringList& fields,
                      const std::function<void()>& meanwhile) = 0;
    // Makes the message of a recipient that Send takes soon, in the order Send takes them, so that Send
    // has only to send it. A sender may leave everything to Send.
    virtual void Prepare(const QString& /*address*/, const QStringList& /*fields*/) {}
    // Closes the SMTP connection; the next message opens a new one.
    virtual void CloseConnection() = 0;
};

struct SendSettings
{
    int retry = 3;                  // RETRY: retry passes after the first pass
    int messagesPerConnection = 20; // EXTMAXCON: 0 or less never renews the connection
};

struct SendLoopContext
{
    TaskRunState& task;
    const storage::CListRecord& list;
    JobDatabase& job;
    RecipientData& data;
    MessageSender& sender;
    MailingReporter& reporter;
    StopSignal& stop;
    SendSettings settings;
    // Writes the task run record to its row.
    std::function<void()> saveTaskState;
    // The waits of a break; a test replaces it to let the time pass at once.
    std::function<void(std::chrono::milliseconds)> sleep;
};

// True when the loop ran: to the end of its passes, to a pause for the sending limit (the task then has
// status 3 and its new due time, and its row is written) or to a stop request. False when it could not
// start: the recipient data could not be reached, the job table could not be read or held no undelivered
// row. A database error while walking the job table or reading a recipient's values is thrown, with every
// delivery so far recorded.
bool SendLoop(const SendLoopContext& context);

// A break is served in steps of this length, with a stop check before each.
inline constexpr std::chrono::milliseconds kBreakStep{500};

} // namespace calvetta::service
