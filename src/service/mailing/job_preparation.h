// The preparation of a mailing's job at the start of every run. The first run of a mailing (its task row
// still counts no recipients) copies the recipients into the job database; every run then counts the job
// table afresh, so that the task's counters describe the table whatever happened to earlier runs.
#pragma once

#include "platform/database/connection.h"
#include "service/mailing/job_database.h"
#include "service/mailing/mailing_host.h"
#include "service/mailing/outside_database.h"
#include "service/mailing/task_run_state.h"

#include <cstdint>
#include <memory>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

struct PreparationContext
{
    TaskRunState& task;
    const storage::CListRecord& list;
    db::Connection& database; // the system's database, which holds the list's member table
    QString dataFolder;
    MailingReporter& reporter;
    StopSignal& stop;
    OutsideDatabase& outside; // a linked list's, which the send loop goes on to use
};

// The job database, counted and ready for the send loop; nullptr when no send loop is to run: the job
// holds no recipient, or it could not be prepared (the reason is in the service log).
//
// A list with its own member table takes its members of status 0 that meet the mailing's condition; a
// linked list the addresses of its outside table that meet it, unless the list's own member table holds
// them with another status. Either way the blacklist, tested in lower case, keeps addresses out. A
// condition that is not one valid expression, or a filter file that could not be read, sends to nobody.
std::unique_ptr<JobDatabase> PrepareJob(const PreparationContext& context);

// The first line of send/<TASKID>.fil, up to 9998 characters and trimmed. A missing file is no filter;
// one that exists but cannot be read sends to nobody.
RecipientFilter ReadRecipientFilter(const QString& path);

// "%a, %d %b %Y %H:%M" in English, as the service log writes times.
QString LogTimeText(std::int64_t seconds);

// The line of 79 "/" that frames the start of a mailing in the service log.
QString LogRule();

} // namespace calvetta::service
