#include "storage/scheduled_mailing.h"

#include "platform/identifier.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "storage/recordsets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvetta::storage {

namespace {

// The editor's mailings belong to no client account.
const QString kNoClient = QStringLiteral("0");

// Adds the row; the reason when it cannot be added.
std::optional<MailingFailure> AddTaskRow(db::Connection& connection, const TaskRow& task)
{
    try {
        ATASKS tasks(connection);
        if (!tasks.Open())
            return MailingFailure{MailingRefusal::TaskTableUnreadable, {}, {}};
        tasks.AddNew();
        static_cast<TaskRow&>(tasks) = task;
        tasks.Update();
        return std::nullopt;
    } catch (const db::DatabaseError& error) {
        return MailingFailure{MailingRefusal::TaskUnstored, task.TASKID, error.message()};
    }
}

// The English words of each reason, for the programs that log them.
QString InEnglish(const MailingFailure& failure)
{
    switch (failure.refusal) {
    case MailingRefusal::SendFolderUnmade:
        return QStringLiteral("The send folder %1 cannot be made.").arg(failure.subject);
    case MailingRefusal::AlreadyScheduled:
        return QStringLiteral("A mailing %1 exists already.").arg(failure.subject);
    case MailingRefusal::MessageUnwritten:
        return QStringLiteral("The mailing's message %1 cannot be written.").arg(failure.subject);
    case MailingRefusal::FilterUnwritten:
        return QStringLiteral("The mailing's recipient filter %1 cannot be written.").arg(failure.subject);
    case MailingRefusal::TaskTableUnreadable:
        return QStringLiteral("The task table cannot be read.");
    case MailingRefusal::TaskUnstored:
        return QStringLiteral("The task %1 cannot be stored: %2").arg(failure.subject, failure.detail);
    }
    return {};
}

} // namespace

TaskRow NewMailingTask(const QString& listId, std::int64_t sendTime)
{
    TaskRow task;
    task.TASKID = NewIdentifier();
    task.LISTID = listId;
    task.USERID = kNoClient;
    task.STATUS = static_cast<std::int32_t>(TaskStatus::Waiting);
    task.SEND_DATE = task.START_DATE = task.END_DATE = sendTime;
    return task;
}

QString ScheduleMailing(db::Connection& connection, const QString& dataFolder, const TaskRow& task,
                        const QByteArray& message, const QString& condition)
{
    const std::optional<MailingFailure> failure =
        TryScheduleMailing(connection, dataFolder, task, message, condition);
    return failure ? InEnglish(*failure) : QString();
}

std::optional<MailingFailure> TryScheduleMailing(db::Connection& connection, const QString& dataFolder,
                                                 const TaskRow& task, const QByteArray& message,
                                                 const QString& condition)
{
    const QDir send(QDir(dataFolder).filePath(QStringLiteral("send")));
    if (!MakePrivateFolder(send.path()))
        return MailingFailure{MailingRefusal::SendFolderUnmade, send.path(), {}};
    const QString messageFile = send.filePath(task.TASKID + QStringLiteral(".eml"));
    const QString filterFile = send.filePath(task.TASKID + QStringLiteral(".fil"));
    const auto removeFiles = [&] {
        QFile::remove(messageFile);
        QFile::remove(filterFile);
    };

    // A mailing of the same TASKID, scheduled by another program, keeps its files.
    if (QFileInfo::exists(messageFile) || QFileInfo::exists(filterFile))
        return MailingFailure{MailingRefusal::AlreadyScheduled, task.TASKID, {}};
    if (!WriteFileAtomically(messageFile, message))
        return MailingFailure{MailingRefusal::MessageUnwritten, messageFile, {}};
    // The condition alone, without a line end, as every reader of the file expects it.
    if (!condition.isEmpty() && !WriteFileAtomically(filterFile, EncodeTextFile(condition))) {
        removeFiles();
        return MailingFailure{MailingRefusal::FilterUnwritten, filterFile, {}};
    }
    std::optional<MailingFailure> failure = AddTaskRow(connection, task);
    if (failure)
        removeFiles();
    return failure;
}

} // namespace calvetta::storage
