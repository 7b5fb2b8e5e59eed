#include "gui/tabs/task_changes.h"

#include "platform/clock.h"
#include "storage/recordsets.h"

#include <functional>

#include <QFile>

namespace calvetta::gui {

namespace {

using storage::TaskStatus;

constexpr std::int32_t StatusValue(TaskStatus status)
{
    return static_cast<std::int32_t>(status);
}

// Reads the row by its TASKID and, when it is there, changes it and writes it back.
std::optional<storage::TaskRow> ChangeTask(db::Connection& connection, const QString& taskId,
                                           const std::function<void(storage::TaskRow&)>& change)
{
    storage::ATASKS tasks(connection);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), taskId);
    if (!tasks.OpenBySendDate() || tasks.IsEOF())
        return std::nullopt;
    storage::TaskRow before = tasks;
    tasks.Edit();
    change(tasks);
    tasks.Update();
    return before;
}

storage::Filter DeletionFilter(ReportDeletion deletion, const storage::TaskRow& selected)
{
    switch (deletion) {
    case ReportDeletion::Selected:
        return storage::Filter::Equals(QStringLiteral("TASKID"), selected.TASKID);
    case ReportDeletion::SameList:
        // Always by LISTID: a report read without one must not widen the choice to every list.
        return Reports().And(storage::Filter::Equals(QStringLiteral("LISTID"), selected.LISTID));
    case ReportDeletion::SelectedAndOlder:
    case ReportDeletion::All:
        return Reports();
    }
    return Reports();
}

} // namespace

std::vector<storage::TaskRow> ReadTasks(db::Connection& connection, const storage::Filter& filter)
{
    storage::ATASKS tasks(connection);
    tasks.m_filter = filter;
    tasks.m_sort = {QStringLiteral("SEND_DATE"), false};
    try {
        return tasks.ReadAll();
    } catch (const db::DatabaseError&) {
        return {};
    }
}

storage::Filter OutgoingTasks(db::Connection& connection)
{
    return storage::Filter::Condition(connection.Quote(QStringLiteral("STATUS")) +
                                      QStringLiteral(" IN (0, 1, 3)"));
}

storage::Filter Reports(const QString& listId)
{
    const storage::Filter reports =
        storage::Filter::Equals(QStringLiteral("STATUS"), StatusValue(TaskStatus::Finished));
    return listId.isEmpty() ? reports
                            : reports.And(storage::Filter::Equals(QStringLiteral("LISTID"), listId));
}

std::optional<storage::TaskRow> MakeDueNow(db::Connection& connection, const QString& taskId)
{
    return ChangeTask(connection, taskId,
                      [](storage::TaskRow& task) { task.SEND_DATE = Clock::NowSeconds(); });
}

std::optional<storage::TaskRow> FinishMailing(db::Connection& connection, const QString& taskId)
{
    return ChangeTask(connection, taskId,
                      [](storage::TaskRow& task) { task.STATUS = StatusValue(TaskStatus::Finished); });
}

std::optional<storage::TaskRow> RetryUnsent(db::Connection& connection, const QString& taskId)
{
    return ChangeTask(connection, taskId,
                      [](storage::TaskRow& task) { task.STATUS = StatusValue(TaskStatus::Waiting); });
}

QStringList ReportFiles(const QString& dataFolder, const QString& taskId)
{
    const QString base = dataFolder + QStringLiteral("send/") + taskId;
    // SQLite keeps a job database's log and shared memory beside it while the service has it open, and
    // a journal after a crash; without them a later job of the same id would read stale pages.
    return {base + QStringLiteral(".eml"), base + QStringLiteral(".mdb"), base + QStringLiteral(".mdb-wal"),
            base + QStringLiteral(".mdb-shm"), base + QStringLiteral(".mdb-journal")};
}

ReportsDeleted DeleteReports(db::Connection& connection, const QString& dataFolder, ReportDeletion deletion,
                             const storage::TaskRow& selected)
{
    ReportsDeleted deleted;
    std::vector<QString>& marked = deleted.marked;
    {
        db::Transaction transaction(connection, db::TransactionKind::Write);
        storage::ATASKS tasks(connection);
        tasks.m_filter = DeletionFilter(deletion, selected);
        // Without the table nothing is known to be deleted, so no file may go either.
        if (!tasks.OpenBySendDate())
            throw db::DatabaseError(QStringLiteral("TAVO9_TASKS cannot be read"));
        for (; !tasks.IsEOF(); tasks.MoveNext()) {
            if (deletion == ReportDeletion::SelectedAndOlder && tasks.START_DATE > selected.START_DATE)
                continue;
            tasks.Edit();
            tasks.STATUS = StatusValue(TaskStatus::ReportDeleted);
            tasks.Update();
            marked.push_back(tasks.TASKID);
        }
        transaction.Commit();
    }
    // The selected report's files go even when its row is gone: nothing else would ever remove them.
    std::vector<QString> removed = marked;
    if (deletion == ReportDeletion::Selected && removed.empty() && !selected.TASKID.isEmpty())
        removed.push_back(selected.TASKID);
    for (const QString& taskId : removed)
        for (const QString& file : ReportFiles(dataFolder, taskId))
            if (QFile::exists(file) && !QFile::remove(file))
                deleted.filesLeft << file;
    return deleted;
}

} // namespace calvetta::gui
