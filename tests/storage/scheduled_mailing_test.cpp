// The system's database as the first-run setup makes it, and a mailing handed to the service: its files
// before its row, and nothing left behind when either cannot be written.
#include "database_fixture.h"
#include "platform/database/connect_string.h"
#include "platform/text_file.h"
#include "storage/recordsets.h"
#include "storage/scheduled_mailing.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>

namespace calvetta::storage {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

TEST(SystemDatabase, ANewFileGetsTheFourTablesAndAnExistingOneIsLeftAlone)
{
    const TempFolder folder;
    const QString file = folder.Path(QStringLiteral("tavo.accdb"));
    {
        const auto connection = CreateSystemDatabase(file);
        for (const char* table : {"TAVO9_LISTS", "TAVO9_TASKS", "TAVO9_USERS", "TAVO9_STAT"})
            EXPECT_TRUE(connection->TableExists(QLatin1String(table))) << table;
        ALISTDB lists(*connection);
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = QStringLiteral("1A");
        ASSERT_TRUE(lists.Update());
    }
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    EXPECT_THROW(CreateSystemDatabase(file), db::DatabaseError);
    const auto reopened = db::Connection::Open(db::EmbeddedConnectString(file));
    EXPECT_EQ(db::ToNumber(reopened->QueryValue(QStringLiteral("SELECT COUNT(*) FROM \"TAVO9_LISTS\""))), 1);
}

class ScheduledMailingTest : public testing::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(CreateFixedTables(connection()));
    }

    QString SendFile(const QString& taskId, const char* ending) const
    {
        return data.Path(QStringLiteral("send/") + taskId + QLatin1String(ending));
    }

    std::vector<TaskRow> StoredTasks()
    {
        std::vector<TaskRow> rows;
        ATASKS tasks(connection());
        EXPECT_TRUE(tasks.Open());
        for (; !tasks.IsEOF(); tasks.MoveNext())
            rows.push_back(tasks);
        return rows;
    }

    TempFolder data;
};

const QByteArray kMessage = "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nHello [First]\r\n";
constexpr std::int64_t kDue = 1'800'000'000;

TEST_P(ScheduledMailingTest, TheFilesAndTheRowOfAWaitingMailingWithoutAClient)
{
    TaskRow task = NewMailingTask(QStringLiteral("L1"), kDue);
    task.SUBJECT = QStringLiteral("Autumn");
    task.RECIPIENT = QStringLiteral("\"[First]\" <[EMAIL]>");
    EXPECT_NE(NewMailingTask(QStringLiteral("L1"), kDue).TASKID, task.TASKID);

    ASSERT_EQ(ScheduleMailing(connection(), data.Path(), task, kMessage, QStringLiteral("[City] = 'Oslo'")),
              QString());

    EXPECT_EQ(ReadBytes(SendFile(task.TASKID, ".eml")), kMessage);
    // UTF-16LE with its mark and no line end; the main program's reader takes it as one line.
    const QString condition = QStringLiteral("[City] = 'Oslo'");
    EXPECT_EQ(ReadBytes(SendFile(task.TASKID, ".fil")),
              QByteArray("\xFF\xFE") +
                  QByteArray(reinterpret_cast<const char*>(condition.utf16()), condition.size() * 2));
    EXPECT_EQ(ReadTextLines(SendFile(task.TASKID, ".fil")), QStringList{condition});
    const std::vector<TaskRow> rows = StoredTasks();
    ASSERT_EQ(rows.size(), 1u);
    const TaskRow& stored = rows.front();
    EXPECT_EQ(stored.TASKID, task.TASKID);
    EXPECT_EQ(stored.LISTID, QStringLiteral("L1"));
    EXPECT_EQ(stored.USERID, QStringLiteral("0"));
    EXPECT_EQ(stored.STATUS, static_cast<std::int32_t>(TaskStatus::Waiting));
    EXPECT_EQ(stored.RECIPS, 0);
    EXPECT_EQ(stored.SEND_DATE, kDue);
    EXPECT_EQ(stored.START_DATE, kDue);
    EXPECT_EQ(stored.END_DATE, kDue);
    EXPECT_EQ(stored.SUBJECT, QStringLiteral("Autumn"));
    EXPECT_EQ(stored.RECIPIENT, task.RECIPIENT);

    // Every member gets a mailing without a condition: there is no filter file.
    const TaskRow everyone = NewMailingTask(QStringLiteral("L1"), kDue);
    ASSERT_EQ(ScheduleMailing(connection(), data.Path(), everyone, kMessage), QString());
    EXPECT_FALSE(QFileInfo::exists(SendFile(everyone.TASKID, ".fil")));
}

TEST_P(ScheduledMailingTest, AMailingThatCannotBeStoredLeavesNothingBehind)
{
    const TaskRow task = NewMailingTask(QStringLiteral("L1"), kDue);
    ASSERT_EQ(ScheduleMailing(connection(), data.Path(), task, kMessage), QString());

    // The same TASKID again: the mailing there keeps its message and its row.
    EXPECT_NE(ScheduleMailing(connection(), data.Path(), task, "other", QStringLiteral("1=1")), QString());
    EXPECT_EQ(ReadBytes(SendFile(task.TASKID, ".eml")), kMessage);
    EXPECT_FALSE(QFileInfo::exists(SendFile(task.TASKID, ".fil")));
    EXPECT_EQ(StoredTasks().size(), 1u);

    // No task table: no files either.
    connection().Execute(QStringLiteral("DROP TABLE \"TAVO9_TASKS\""));
    const TaskRow lost = NewMailingTask(QStringLiteral("L1"), kDue);
    const QString failure = ScheduleMailing(connection(), data.Path(), lost, kMessage, QStringLiteral("1=1"));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SendFile(lost.TASKID, ".eml"))) << failure.toStdString();
    EXPECT_FALSE(QFileInfo::exists(SendFile(lost.TASKID, ".fil")));
}

INSTANTIATE_TEST_SUITE_P(Backends, ScheduledMailingTest, testing::kAllBackends, testing::BackendName);

} // namespace
} // namespace calvetta::storage
