// What the tasks and reports tabs show of a mailing: the texts of its row and of the report's details
// pane, made from the task row, the list chain and the client table. The tabs and the report page use
// these and nothing else, so that a mailing reads the same wherever it is shown.
#pragma once

#include "platform/database/connection.h"
#include "storage/language.h"
#include "storage/list_chain.h"
#include "storage/records.h"

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

namespace calvetta::gui {

// Recipients processed without error.
inline std::int32_t Delivered(const storage::TaskRow& task)
{
    return task.SENT - task.ERRORS;
}

// A time as the lists show it: " yyyy-MM-dd HH:mm", the leading blank included.
QString ListTimeText(std::int64_t seconds);
// "05 Mar 2024" and "14:03:09", in the month names of every language file.
QString LongDateText(std::int64_t seconds);
QString LongTimeText(std::int64_t seconds);
// A span as "1d, 02h, 03m, 04s"; a negative span (a clock set back) reads as none.
QString DurationText(std::int64_t seconds);

// The status column of an outgoing mailing: waiting, being sent, or paused with delivered and total.
QString TaskStatusText(const storage::TaskRow& task, const storage::LanguageTexts& texts);
// The result column of a report: "delivered/total" when some were not delivered, else all delivered or
// no recipients.
QString ReportResultText(const storage::TaskRow& task, const storage::LanguageTexts& texts);

// The first line of send/<TASKID>.fil, trimmed: the member filter the mailing was scheduled with. "ALL"
// when there is no such file.
QString RecipientsText(const QString& dataFolder, const QString& taskId);

// The list's name, or its LISTID when the list is no longer in the chain.
QString ListText(storage::CListChain& lists, const QString& listId);

// A mailing that the editor scheduled has no client; its USERID is "0" or empty.
bool HasClient(const storage::TaskRow& task);
// The client who submitted the mailing, its scrambled columns plain; nullopt for a mailing without client,
// or when the client is gone or the table cannot be read.
std::optional<storage::UserRow> ClientOfMailing(db::Connection& connection, const storage::TaskRow& task);

// The task row by its TASKID; nullopt when it is gone or the table cannot be read.
std::optional<storage::TaskRow> ReadTask(db::Connection& connection, const QString& taskId);

// The ten values of a report's details pane, in the order of its rows. What is not known (the list or
// the client is gone) reads as `missing`, never as a value of the report shown before.
enum ReportDetailRow
{
    kDetailList,
    kDetailSubject,
    kDetailDescription,
    kDetailRecipients,
    kDetailRecipientCount,
    kDetailDelivered,
    kDetailDuration,
    kDetailStart,
    kDetailEnd,
    kDetailClient,
    kReportDetailRows,
};
using ReportDetails = std::array<QString, kReportDetailRows>;
ReportDetails MakeReportDetails(const storage::TaskRow& task, storage::CListChain& lists,
                                db::Connection& connection, const QString& dataFolder,
                                const QString& missing);

} // namespace calvetta::gui
