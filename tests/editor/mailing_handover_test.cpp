// Handing a mailing over on each database: the files and the row that the service takes, the history
// that grows by the mailing's condition, the refresh signal, and every failure leaving nothing behind.
#include "editor/mailing_handover.h"
#include "editor/subset_history.h"
#include "editor_world.h"
#include "platform/text_file.h"
#include "storage/command_file.h"
#include "storage/message_file.h"
#include "support/file_size_limit.h"

namespace calvetta::editor {
namespace {

using testing::EditorWorld;

storage::CTmsgMessage Draft()
{
    storage::CTmsgMessage message;
    message.m_strListId = testing::kListId;
    message.m_strListName = QStringLiteral("Jazz");
    message.m_strSubject = QStringLiteral("Autumn at the club");
    message.m_strDescription = QStringLiteral("draft");
    message.m_strToForm = QStringLiteral("\"[First]\" <[EMAIL]>");
    message.m_strText = QStringLiteral("Hello [First] in [City]!");
    message.m_strHtml = QStringLiteral("<html><body><p>Hello [First] in [City]!</p></body></html>");
    return message;
}

ScheduleChoice Now(const QString& condition = {})
{
    ScheduleChoice choice;
    choice.openedAt = QDateTime::currentDateTime();
    choice.description = QStringLiteral("Autumn, Bern only");
    choice.condition = condition;
    return choice;
}

class HandoverTest : public ::testing::TestWithParam<testing::Backend>
{
protected:
    HandoverTest() { list = world.StoreList({}); }

    // Prepares the hand-over of the draft; fails the test when it cannot be prepared.
    Handover Prepare(const ScheduleChoice& choice)
    {
        storage::CTmsgMessage message = Draft();
        auto prepared =
            PrepareHandover(list, message, choice, world.database().dialect(), world.DataFolder("temp"));
        if (prepared.index() == 1)
            ADD_FAILURE() << std::get<1>(prepared).Values();
        return prepared.index() == 0 ? std::get<0>(prepared) : Handover{};
    }

    HandoverOutcome Schedule(const ScheduleChoice& choice)
    {
        return CompleteHandover(world.database(), world.DataFolder(), Prepare(choice));
    }

    QStringList SendFolder() const { return QDir(world.DataFolder("send")).entryList(QDir::Files); }

    std::vector<storage::TaskRow> Tasks()
    {
        storage::ATASKS tasks(world.database());
        EXPECT_TRUE(tasks.OpenBySendDate());
        std::vector<storage::TaskRow> rows;
        for (; !tasks.IsEOF(); tasks.MoveNext())
            rows.push_back(tasks);
        return rows;
    }

    QStringList History() const
    {
        return ReadTextLines(SubsetHistory::PathFor(world.DataFolder(), testing::kListId))
            .value_or(QStringList());
    }

    EditorWorld world{GetParam()};
    storage::CListRecord list;
};

INSTANTIATE_TEST_SUITE_P(Backends, HandoverTest, testing::kAllBackends, testing::BackendName);

TEST_P(HandoverTest, ASubsetMailingLeavesItsFilesItsRowItsHistoryAndTheSignal)
{
    const QString bern = QStringLiteral("[City]='Bern'");
    ScheduleChoice choice = Now(bern);
    const HandoverOutcome outcome = Schedule(choice);
    ASSERT_TRUE(outcome.scheduled()) << outcome.failure->Values();
    EXPECT_FALSE(outcome.historyFailure);
    EXPECT_FALSE(outcome.signalFailure);

    const std::vector<storage::TaskRow> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    const storage::TaskRow& task = tasks.front();
    EXPECT_EQ(task.LISTID, testing::kListId);
    EXPECT_EQ(task.USERID, QStringLiteral("0"));
    EXPECT_EQ(task.STATUS, 0);
    EXPECT_EQ(task.RECIPS + task.SENT + task.ERRORS, 0);
    EXPECT_EQ(task.SEND_DATE, DueTime(choice));
    EXPECT_EQ(task.START_DATE, task.SEND_DATE);
    EXPECT_EQ(task.END_DATE, task.SEND_DATE);
    EXPECT_EQ(task.SUBJECT, QStringLiteral("Autumn at the club"));
    EXPECT_EQ(task.MSGDESC, QStringLiteral("Autumn, Bern only"));
    EXPECT_EQ(task.RECIPIENT, QStringLiteral("\"[First]\" <[EMAIL]>"));

    EXPECT_EQ(SendFolder(), (QStringList{task.TASKID + QLatin1String(".eml"),
                                         task.TASKID + QLatin1String(".fil"), testing::kListId}));
    const QByteArray mime =
        testing::ReadBytes(world.DataFolder(QLatin1String("send/") + task.TASKID + QLatin1String(".eml")));
    // Addressed to the list's own address, without its alias mark; the service sets each member itself.
    EXPECT_TRUE(mime.contains("\r\nTo: \"[First]\" <jazz@example.org>\r\n")) << mime.constData();
    EXPECT_TRUE(mime.contains("Hello [First] in [City]!")) << mime.constData();
    EXPECT_EQ(ReadTextFile(world.DataFolder(QLatin1String("send/") + task.TASKID + QLatin1String(".fil")))
                  .value_or(QString())
                  .trimmed(),
              bern);
    EXPECT_EQ(History(), QStringList{bern});
    EXPECT_EQ(storage::CommandFile(world.DataFolder()).TakeGuiCommand(), storage::GuiCommand::RefreshAll);

    // The same condition again adds no line; the same text in another case does. Each mailing has its own
    // task and files.
    ASSERT_TRUE(Schedule(Now(bern)).scheduled());
    ASSERT_TRUE(Schedule(Now(QStringLiteral("[City]='BERN'"))).scheduled());
    EXPECT_EQ(History(), (QStringList{bern, QStringLiteral("[City]='BERN'")}));
    EXPECT_EQ(Tasks().size(), 3u);
    EXPECT_EQ(SendFolder().size(), 1 + 3 * 2);
}

TEST_P(HandoverTest, AMailingToEveryMemberHasNoSubsetFileAndLeavesTheHistoryAlone)
{
    const HandoverOutcome outcome = Schedule(Now());
    ASSERT_TRUE(outcome.scheduled()) << outcome.failure->Values();
    ASSERT_EQ(Tasks().size(), 1u);
    EXPECT_EQ(SendFolder(), QStringList{Tasks().front().TASKID + QLatin1String(".eml")});
}

TEST_P(HandoverTest, AFailedHandOverIsReportedAndLeavesNothing)
{
    const auto nothingLeft = [&](const char* story) {
        EXPECT_EQ(SendFolder(), QStringList()) << story;
        EXPECT_EQ(QDir(world.DataFolder("temp")).entryList(QDir::Files), QStringList()) << story;
        EXPECT_EQ(storage::CommandFile(world.DataFolder()).TakeGuiCommand(), QString()) << story;
    };

    // A condition that is no expression is refused before anything is written.
    storage::CTmsgMessage message = Draft();
    const auto refused =
        PrepareHandover(list, message, Now(QStringLiteral("[City]='Bern'; DROP TABLE TAVO_L1")),
                        world.database().dialect(), world.DataFolder("temp"));
    ASSERT_EQ(refused.index(), 1u);
    EXPECT_EQ(std::get<1>(refused).text, Text::ReasonConditionRefused);
    nothingLeft("refused condition");

    // A message whose attachment is gone cannot be composed, and says which.
    message.AddAttachment(world.DataFolder("gone.pdf"), QStringLiteral("gone.pdf"), QStringLiteral("10"));
    const auto uncomposed =
        PrepareHandover(list, message, Now(), world.database().dialect(), world.DataFolder("temp"));
    ASSERT_EQ(uncomposed.index(), 1u);
    EXPECT_NE(std::get<1>(uncomposed).Values().find("gone.pdf"), std::string::npos)
        << std::get<1>(uncomposed).Values();
    nothingLeft("missing attachment");

    // The row cannot be stored: the files go again.
    const Handover handover = Prepare(Now(QStringLiteral("[City]='Bern'")));
    world.database().Execute(
        QStringLiteral("DROP TABLE %1").arg(world.database().Quote(QStringLiteral("TAVO9_TASKS"))));
    const HandoverOutcome outcome = CompleteHandover(world.database(), world.DataFolder(), handover);
    ASSERT_FALSE(outcome.scheduled());
    EXPECT_EQ(outcome.failure->text, Text::ReasonTaskTableUnreadable);
    nothingLeft("row refused");
}

// The subset file is written after the message: a condition longer than the room left fails it alone.
TEST(Handover, AMailingWhoseSubsetFileCannotBeWrittenIsNotScheduled)
{
    EditorWorld world(testing::Backend::Postgres); // the database lives in another process, beyond the limit
    const storage::CListRecord list = world.StoreList({});
    QStringList cities;
    for (int i = 0; i < 800; ++i)
        cities << QStringLiteral("City%1").arg(i);
    storage::CTmsgMessage message = Draft();
    auto prepared = PrepareHandover(
        list, message, Now(QStringLiteral("[City] IN('%1')").arg(cities.join(QStringLiteral("','")))),
        world.database().dialect(), world.DataFolder("temp"));
    ASSERT_EQ(prepared.index(), 0u) << std::get<1>(prepared).Values();
    const Handover& handover = std::get<0>(prepared);
    ASSERT_LT(handover.message.size(), 8 * 1024);

    HandoverOutcome outcome;
    {
        testing::FileSizeLimit limit(8 * 1024);
        outcome = CompleteHandover(world.database(), world.DataFolder(), handover);
    }
    ASSERT_FALSE(outcome.scheduled());
    EXPECT_EQ(outcome.failure->text, Text::ReasonFilterUnwritten);
    EXPECT_TRUE(outcome.failure->arguments.value(0).endsWith(QStringLiteral(".fil")))
        << outcome.failure->Values();
    EXPECT_EQ(QDir(world.DataFolder("send")).entryList(QDir::Files), QStringList());
    storage::ATASKS tasks(world.database());
    ASSERT_TRUE(tasks.Open());
    EXPECT_TRUE(tasks.IsEOF());
    EXPECT_EQ(storage::CommandFile(world.DataFolder()).TakeGuiCommand(), QString());
}

TEST(Handover, TheDueTimeIsAWholeMinuteOfTheOpeningOrOfTheChosenMoment)
{
    const QDateTime opened(QDate(2027, 3, 5), QTime(10, 15, 42));
    ScheduleChoice choice;
    choice.openedAt = opened;
    choice.day = QDate(2027, 4, 1);
    choice.time = QTime(8, 30, 59);
    EXPECT_EQ(DueTime(choice), QDateTime(opened.date(), QTime(10, 15)).toSecsSinceEpoch());
    choice.sendNow = false;
    EXPECT_EQ(DueTime(choice), QDateTime(QDate(2027, 4, 1), QTime(8, 30)).toSecsSinceEpoch());
}

} // namespace
} // namespace calvetta::editor
