// The service's record of the mailing being sent: the task row's counters, dates and texts, and the
// recipient filter of the mailing's filter file. Filled when the task is loaded, changed by the
// preparation and the send loop, and written back to the row at the end of the run and at a pause.
#pragma once

#include <cstdint>

#include <QString>

namespace calvetta::service {

// The first line of send/<TASKID>.fil: a condition over [EMAIL] and the list's field names.
struct RecipientFilter
{
    QString condition; // empty: every member
    // The file exists but could not be read. The mailing then goes to nobody: sending to every member
    // in place of a chosen few cannot be taken back.
    bool unreadable = false;
};

struct TaskRunState
{
    QString TASKID, LISTID;
    std::int32_t ERRORS = 0; // failed attempts of this run
    std::int32_t SENT = 0;   // delivered at the start of the run, then one more for every attempt
    std::int32_t RECIPS = 0; // rows of the job table; 0 until the first run has prepared it
    std::int64_t START_DATE = 0, END_DATE = 0, SEND_DATE = 0;
    std::int32_t STATUS = 0; // storage::TaskStatus
    QString SUBJECT, RECIPIENT, USERID;
    RecipientFilter filter;

    // SENT minus ERRORS counts every delivered recipient of the mailing, earlier runs included.
    bool HasUndelivered() const { return SENT - ERRORS < RECIPS; }
};

} // namespace calvetta::service
