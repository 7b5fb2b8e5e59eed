// A mailing handed to the service, as scheduling leaves it: the finished MIME message in send/<TASKID>.eml
// of the data folder, the recipient condition in send/<TASKID>.fil when only some members are to get it,
// and the task row that the service takes once the mailing falls due.
#pragma once

#include "platform/database/connection.h"
#include "storage/records.h"

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::storage {

// The longest recipient condition that the service reads from a filter file; it reads no further.
inline constexpr int kRecipientFilterChars = 9998;

// The row of a new mailing to the list, due at `sendTime` (seconds since 1970): a new TASKID, which also
// names its files; no client, so that it ends without a report; waiting, with no recipients counted yet;
// the due time in all three dates. The caller adds SUBJECT, MSGDESC and RECIPIENT (the To form, in which
// "[EMAIL]" stands for the recipient's address).
TaskRow NewMailingTask(const QString& listId, std::int64_t sendTime);

// Writes the mailing's files into the send folder of the data folder (made when missing), then adds its
// row. The files come first because the service may take the row the moment it is there, and a due row
// without its message ends the mailing unsent. An empty `condition` writes no filter file: every member
// is to get the mailing. Empty when scheduled; otherwise the reason, and nothing is left behind. A TASKID
// whose files exist already is refused, and those files are left alone.
QString ScheduleMailing(db::Connection& connection, const QString& dataFolder, const TaskRow& task,
                        const QByteArray& message, const QString& condition = {});

// Why a mailing was not scheduled, for a program that words it in the user's language: what failed, the
// file or TASKID concerned, and the database's own words when it refused the row.
enum class MailingRefusal
{
    SendFolderUnmade,    // subject: the folder
    AlreadyScheduled,    // subject: the TASKID
    MessageUnwritten,    // subject: the message file
    FilterUnwritten,     // subject: the filter file
    TaskTableUnreadable, // no subject
    TaskUnstored,        // subject: the TASKID; detail: the database's message
};
struct MailingFailure
{
    MailingRefusal refusal;
    QString subject;
    QString detail;
};

// ScheduleMailing with the reason as a code; nothing when scheduled. ScheduleMailing words it in English.
std::optional<MailingFailure> TryScheduleMailing(db::Connection& connection, const QString& dataFolder,
                                                 const TaskRow& task, const QByteArray& message,
                                                 const QString& condition = {});

} // namespace calvetta::storage
