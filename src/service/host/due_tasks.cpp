#include "service/host/due_tasks.h"

#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/database/connection.h"
#include "storage/recordsets.h"

#include <utility>

namespace calvetta::service {

namespace {

// The statuses of the tasks still to be sent: waiting, interrupted, paused.
const QString kOpenStatuses = QStringLiteral(" IN (0, 1, 3)");

} // namespace

DueTasks::DueTasks(QString databaseLink, ServiceLog& log)
    : m_databaseLink(std::move(databaseLink)), m_log(log)
{}

QString DueTasks::TakeDueTask()
{
    const QString unavailable = QStringLiteral("OPEN TASKS FAILED (DATABASE BUSY OR UNAVAILABLE): ") +
                                db::MaskPassword(m_databaseLink);
    try {
        const auto connection = db::Connection::Open(m_databaseLink);
        storage::ATASKS tasks(*connection);
        tasks.m_filter =
            storage::Filter::Condition(connection->Quote(QStringLiteral("STATUS")) + kOpenStatuses);
        if (!tasks.OpenBySendDate()) {
            m_log.Log(unavailable);
            return {};
        }
        const std::int64_t now = Clock::NowSeconds();
        if (tasks.IsEOF() || tasks.SEND_DATE > now)
            return {};
        const QString taskId = tasks.TASKID;
        try {
            tasks.Edit();
            tasks.SEND_DATE = now;
            tasks.Update();
        } catch (const db::DatabaseError&) {
            // A task whose mark cannot be written is due all the same, so it is sent.
        }
        return taskId;
    } catch (const db::DatabaseError&) {
        m_log.Log(unavailable);
        return {};
    }
}

} // namespace calvetta::service
