// The changes that the main program makes to mailings: send now, cancel, send the unsent again, and
// delete reports. The service works on the same rows at the same time, so each change reads its rows
// again by TASKID or by filter just before it writes them. A change that the database refuses throws
// db::DatabaseError and leaves the rows as they were; the caller tells the user and logs nothing.
#pragma once

#include "platform/database/connection.h"
#include "storage/filter.h"
#include "storage/records.h"

#include <optional>
#include <vector>

#include <QString>

namespace calvetta::gui {

// The rows of the filter in ascending due time; empty when the table cannot be read.
std::vector<storage::TaskRow> ReadTasks(db::Connection& connection, const storage::Filter& filter);

// Waiting, being sent, or paused by the sending limit: the tasks tab's rows.
storage::Filter OutgoingTasks(db::Connection& connection);
// The reports, of all lists or of one.
storage::Filter Reports(const QString& listId = {});

// Each returns the row as it was before the change, or nullopt when the row is gone (nothing written).
// SEND_DATE becomes now: the service takes the mailing up at its next look for due tasks.
std::optional<storage::TaskRow> MakeDueNow(db::Connection& connection, const QString& taskId);
// STATUS 2: the mailing becomes a report with the counts it has. Only for a mailing the service is not
// sending; that one is cancelled through the command file.
std::optional<storage::TaskRow> FinishMailing(db::Connection& connection, const QString& taskId);
// STATUS 0: the report is due again, and the service sends to the recipients of its job not yet reached.
std::optional<storage::TaskRow> RetryUnsent(db::Connection& connection, const QString& taskId);

// Which reports a deletion takes, seen from the selected one.
enum class ReportDeletion
{
    Selected,
    SameList,         // every report of the selected one's list
    SelectedAndOlder, // every report that began at or before the selected one
    All,
};

struct ReportsDeleted
{
    std::vector<QString> marked; // the TASKIDs set to STATUS 9
    QStringList filesLeft;       // files that could not be removed
};

// Marks the reports deleted (STATUS 9; the rows stay) in one transaction, then removes their message
// and their job database with its side files from send/. The filter file and the report page stay.
// Throws db::DatabaseError, and removes nothing, when the table cannot be read or refuses.
ReportsDeleted DeleteReports(db::Connection& connection, const QString& dataFolder, ReportDeletion deletion,
                             const storage::TaskRow& selected);

// The files of a report that a deletion removes: the message, the job database and its side files.
QStringList ReportFiles(const QString& dataFolder, const QString& taskId);

} // namespace calvetta::gui
