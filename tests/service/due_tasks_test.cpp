// The due check against a real database: which task the service takes up, the mark of its pick-up, and a
// database that cannot be read.
#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/text_file.h"
#include "service/host/due_tasks.h"
#include "service/host/service_log.h"
#include "storage/database_fixture.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"

#include <QDir>

namespace calvetta::service {
namespace {

using storage::TaskStatus;

QDateTime At(int hour, int minute)
{
    return QDateTime(QDate(2024, 5, 6), QTime(hour, minute), Qt::LocalTime);
}

class DueTasksTest : public testing::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(storage::ATASKS::CreateTable(connection()));
        ASSERT_TRUE(QDir().mkpath(m_folder.Path(QStringLiteral("logs"))));
    }

    void AddTask(const char* id, TaskStatus status, const QDateTime& due)
    {
        storage::ATASKS tasks(connection());
        ASSERT_TRUE(tasks.OpenBySendDate());
        tasks.AddNew();
        tasks.TASKID = QLatin1String(id);
        tasks.STATUS = static_cast<std::int32_t>(status);
        tasks.SEND_DATE = due.toSecsSinceEpoch();
        ASSERT_TRUE(tasks.Update());
    }

    std::int64_t DueTimeOf(const char* id)
    {
        storage::ATASKS tasks(connection());
        tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), QLatin1String(id));
        return tasks.OpenBySendDate() && !tasks.IsEOF() ? tasks.SEND_DATE : -1;
    }

    void SetStatus(const char* id, TaskStatus status)
    {
        storage::ATASKS tasks(connection());
        tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), QLatin1String(id));
        ASSERT_TRUE(tasks.OpenBySendDate());
        ASSERT_FALSE(tasks.IsEOF());
        tasks.Edit();
        tasks.STATUS = static_cast<std::int32_t>(status);
        ASSERT_TRUE(tasks.Update());
    }

    QString TakeAt(const QDateTime& now)
    {
        const Clock::Override clock(now);
        return DueTasks(database().connectString, m_log).TakeDueTask();
    }

    calvetta::testing::TempFolder m_folder;
    ServiceLog m_log{m_folder.Path()};
};

TEST_P(DueTasksTest, TheEarliestOpenTaskIsTakenWhenDueAndMarkedWithItsPickUp)
{
    AddTask("FINISHED", TaskStatus::Finished, At(8, 0));
    AddTask("WAITING", TaskStatus::Waiting, At(10, 0));
    AddTask("PAUSED", TaskStatus::Paused, At(10, 30));
    AddTask("INTERRUPTED", TaskStatus::Sending, At(9, 0));

    EXPECT_EQ(TakeAt(At(8, 59)), QString());
    EXPECT_EQ(DueTimeOf("INTERRUPTED"), At(9, 0).toSecsSinceEpoch());

    // A task left being sent by an interrupted run is taken up again like a waiting one.
    EXPECT_EQ(TakeAt(At(9, 15)), QStringLiteral("INTERRUPTED"));
    EXPECT_EQ(DueTimeOf("INTERRUPTED"), At(9, 15).toSecsSinceEpoch());

    // The run finishes it; the next task in order is the waiting one.
    SetStatus("INTERRUPTED", TaskStatus::Finished);
    EXPECT_EQ(TakeAt(At(9, 59)), QString());
    // Due at the very second counts.
    EXPECT_EQ(TakeAt(At(10, 0)), QStringLiteral("WAITING"));
    EXPECT_EQ(TakeAt(At(11, 0)), QStringLiteral("WAITING"));
    EXPECT_EQ(DueTimeOf("PAUSED"), At(10, 30).toSecsSinceEpoch());
    // A database that answers leaves nothing in the log.
    EXPECT_FALSE(QFileInfo::exists(m_log.LogPath(At(11, 0))));
}

INSTANTIATE_TEST_SUITE_P(Backends, DueTasksTest, testing::kAllBackends, testing::BackendName);

TEST(DueTasks, ADatabaseThatCannotBeReadGivesNoTaskAndALogLineWithoutThePassword)
{
    calvetta::testing::TempFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.Path(QStringLiteral("logs"))));
    ServiceLog log(folder.Path());
    const QString missing = QStringLiteral("DRIVER={SQLite3};DSN='';DBQ=") +
                            folder.Path(QStringLiteral("gone.accdb")) + QStringLiteral(";PWD=secret");
    const QString withoutTasks = db::EmbeddedConnectString(folder.Path(QStringLiteral("empty.accdb")));
    db::Connection::CreateEmbedded(folder.Path(QStringLiteral("empty.accdb")));

    const Clock::Override clock(At(12, 0));
    EXPECT_EQ(DueTasks(missing, log).TakeDueTask(), QString());
    EXPECT_EQ(DueTasks(withoutTasks, log).TakeDueTask(), QString());

    const QString line = QStringLiteral("12:00:00 OPEN TASKS FAILED (DATABASE BUSY OR UNAVAILABLE): ");
    EXPECT_EQ(ReadTextLines(log.LogPath(At(12, 0))),
              QStringList({line + db::MaskPassword(missing), line + withoutTasks}));
    EXPECT_FALSE(ReadTextFile(log.LogPath(At(12, 0)))->contains(QStringLiteral("secret")));
}

} // namespace
} // namespace calvetta::service
