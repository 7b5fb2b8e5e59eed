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
QString AddTaskRow(db::Connection& connection, const TaskRow& task)
{
    try {
        ATASKS tasks(connection);
        if (!tasks.Open())
            return QStringLiteral("The task table cannot be read.");
        tasks.AddNew();
        static_cast<TaskRow&>(tasks) = task;
        tasks.Update();
        return {};
    } catch (const db::DatabaseError& error) {
        return QStringLiteral("The task %1 cannot be stored: %2").arg(task.TASKID, error.message());
    }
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
    const QDir send(QDir(dataFolder).filePath(QStringLiteral("send")));
    if (!MakePrivateFolder(send.path()))
        return QStringLiteral("The send folder %1 cannot be made.").arg(send.path());
    const QString messageFile = send.filePath(task.TASKID + QStringLiteral(".eml"));
    const QString filterFile = send.filePath(task.TASKID + QStringLiteral(".fil"));
    const auto removeFiles = [&] {
        QFile::remove(messageFile);
        QFile::remove(filterFile);
    };

    // A mailing of the same TASKID, scheduled by another program, keeps its files.
    if (QFileInfo::exists(messageFile) || QFileInfo::exists(filterFile))
        return QStringLiteral("A mailing %1 exists already.").arg(task.TASKID);
    if (!WriteFileAtomically(messageFile, message))
        return QStringLiteral("The mailing's message %1 cannot be written.").arg(messageFile);
    // The condition alone, without a line end, as every reader of the file expects it.
    if (!condition.isEmpty() && !WriteFileAtomically(filterFile, EncodeTextFile(condition))) {
        removeFiles();
        return QStringLiteral("The mailing's recipient filter %1 cannot be written.").arg(filterFile);
    }
    const QString failure = AddTaskRow(connection, task);
    if (!failure.isEmpty())
        removeFiles();
    return failure;
}

} // namespace calvetta::storage
