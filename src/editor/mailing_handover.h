// Handing a message over to the service as a scheduled mailing of its list: the MIME file that the
// service takes as the template of every member's message, the subset file when only some members are
// to get it, and the task row, then the list's subset history and the main program's refresh signal.
//
// The hand-over is made in two steps so that nothing reaches the data folder or the database before
// everything that can be checked has been: Prepare composes and checks, Complete writes.
#pragma once

#include "editor/reason.h"
#include "platform/database/connection.h"
#include "storage/records.h"

#include <cstdint>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace calvetta::storage {
struct CListRecord;
class CTmsgMessage;
} // namespace calvetta::storage

namespace calvetta::editor {

// What the scheduling dialog holds at OK.
struct ScheduleChoice
{
    QDateTime openedAt;  // the moment the dialog opened: the due time of a mailing sent at once
    bool sendNow = true; // else due on `day` at `time`
    QDate day;
    QTime time;
    QString description; // the task's MSGDESC
    QString condition;   // the subset condition; empty for every member (ChosenCondition)
};

// The due time, in seconds since 1970: whole minutes of local time, from the moment the dialog opened
// or from the chosen day and time. A time in the past is due at once.
std::int64_t DueTime(const ScheduleChoice& choice);

// A mailing ready to be written: its row (with the TASKID that names its files), its MIME text and its
// condition.
struct Handover
{
    storage::TaskRow task;
    QByteArray message;
    QString condition;
};

// Composes the message for the list's own address and makes the row; `scratchFolder` takes the MIME
// file while it is made. Why not: the condition is not one the service can run on the database of
// `dialect` (nothing would be sent, or to the wrong members), or the message cannot be composed (a
// missing attachment or image is named). Nothing is written outside the scratch folder.
std::variant<Handover, Reason> PrepareHandover(const storage::CListRecord& list,
                                               storage::CTmsgMessage& message, const ScheduleChoice& choice,
                                               const db::Dialect& dialect, const QString& scratchFolder);

struct HandoverOutcome
{
    std::optional<Reason> failure; // none when the mailing is scheduled
    std::optional<Reason>
        historyFailure; // the mailing is scheduled, but the history file could not be written
    std::optional<Reason> signalFailure; // the mailing is scheduled, but the main program was not told

    bool scheduled() const { return !failure; }
};

// Writes the MIME file and the subset file, then adds the row, so that the service never finds a row
// without its files; a failure of either leaves neither file nor row, and the history and the command
// file untouched. Once scheduled, adds the condition to the list's subset history and asks the main
// program to refresh its views ("UA").
HandoverOutcome CompleteHandover(db::Connection& database, const QString& dataFolder,
                                 const Handover& handover);

} // namespace calvetta::editor
