// The tasks tab clicked as the administrator uses it: the mailings still to be sent with their status,
// send now, and cancel of a mailing that the service is not sending.
#include "gui/tabs/mailing_tabs_fixture.h"

namespace calvetta::testing {
namespace {

class TasksTabTest : public MailingTabsTest
{
protected:
    void SetUp() override
    {
        StoreListRow(database(), QStringLiteral("L1"), QStringLiteral("Jazz"));
        StoreTask(database(),
                  Mailing(QStringLiteral("T1"), QStringLiteral("L1"), TaskStatus::Waiting, kHourAgo));
        storage::TaskRow paused =
            Mailing(QStringLiteral("T2"), QStringLiteral("GONE"), TaskStatus::Paused, kHourAgo + 60);
        paused.RECIPS = 1000;
        paused.SENT = 400;
        paused.ERRORS = 10;
        StoreTask(database(), paused);
        StoreTask(database(),
                  Mailing(QStringLiteral("T3"), QStringLiteral("L1"), TaskStatus::Sending, kHourAgo + 120));
        StoreTask(database(),
                  Mailing(QStringLiteral("T4"), QStringLiteral("L1"), TaskStatus::Finished, kHourAgo));
        ASSERT_TRUE(
            WriteTextLines(world.Data(QStringLiteral("send/T1.fil")), {QStringLiteral("  City = 'Oslo'  ")}));
        BuildTabs();
    }

    static inline const std::int64_t kHourAgo = Clock::NowSeconds() - 3600;
};

TEST_F(TasksTabTest, ListsTheMailingsStillToBeSentWithTheirStatus)
{
    const auto rows = Rows(tasks->mainList());
    ASSERT_EQ(rows.size(), 3u) << "the finished mailing is a report";
    EXPECT_EQ(rows.at(QStringLiteral("T1")),
              (QStringList{gui::ListTimeText(kHourAgo), U("Mailing T1"), U("Jazz"), Text(Text::TaskWaiting),
                           U("City = 'Oslo'")}));
    EXPECT_EQ(rows.at(QStringLiteral("T2"))[2], U("GONE")) << "a list no longer there shows its LISTID";
    EXPECT_EQ(rows.at(QStringLiteral("T2"))[3],
              world.state->texts.Format(Text::TaskPaused, {U("390"), U("1000")}));
    EXPECT_EQ(rows.at(QStringLiteral("T2"))[4], U("ALL"));
    EXPECT_EQ(rows.at(QStringLiteral("T3"))[3], Text(Text::TaskSending));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(tasks->details()->Value(row), QString()) << "the service poll writes these rows";
}

TEST_F(TasksTabTest, SendNowAsksThenMakesTheSelectedMailingDueWhereverItIsSorted)
{
    tasks->mainList()->sortByColumn(1, Qt::DescendingOrder);
    ClickRow(tasks->mainList(), QStringLiteral("T2"));
    world.dialogs.answers = {widgets::Answer::Yes};
    const std::int64_t before = Clock::NowSeconds();
    ClickLink(tasks, Text(Text::SendNowLink));

    ASSERT_NE(LastBox(), nullptr);
    EXPECT_TRUE(LastBox()->question);
    EXPECT_EQ(LastBox()->text, Text(Text::AskSendNow));
    const storage::TaskRow task = StoredTask(database(), QStringLiteral("T2"));
    EXPECT_GE(task.SEND_DATE, before);
    EXPECT_EQ(task.STATUS, static_cast<std::int32_t>(TaskStatus::Paused)) << "only the due time changes";
    EXPECT_EQ(StoredTask(database(), QStringLiteral("T1")).SEND_DATE, kHourAgo);
    EXPECT_EQ(LastLogLine(), world.state->texts.Format(Text::LogSentNow, {U("Mailing T2")}));
    EXPECT_EQ(tasks->mainList()->CurrentKey(), QStringLiteral("T2")) << "the refresh keeps the item selected";
    EXPECT_TRUE(world.state->pollEnabled);
}

TEST_F(TasksTabTest, SendNowOnTheMailingBeingSentOnlyLogsAndNoSelectionOnlyTells)
{
    ClickRow(tasks->mainList(), QStringLiteral("T3"));
    ClickLink(tasks, Text(Text::SendNowLink));
    EXPECT_TRUE(world.dialogs.shown.empty()) << "no question is asked";
    EXPECT_EQ(LastLogLine(), Text(Text::LogSendNowRefused));
    EXPECT_EQ(StoredTask(database(), QStringLiteral("T3")).SEND_DATE, kHourAgo + 120);

    tasks->mainList()->clearSelection();
    ClickLink(tasks, Text(Text::SendNowLink));
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(LastBox()->text, Text(Text::NoMailingSelected));
    EXPECT_EQ(LastBox()->caption, Text(Text::SendNowCaption));
}

TEST_F(TasksTabTest, CancelByTheDeleteKeyMovesAWaitingMailingToTheReports)
{
    ClickRow(tasks->mainList(), QStringLiteral("T1"));
    world.dialogs.answers = {widgets::Answer::Yes};
    QTest::keyClick(tasks->mainList(), Qt::Key_Delete);

    EXPECT_EQ(LastBox()->text, Text(Text::AskCancelMailing));
    EXPECT_EQ(StoredTask(database(), QStringLiteral("T1")).STATUS,
              static_cast<std::int32_t>(TaskStatus::Finished));
    EXPECT_EQ(LastLogLine(), world.state->texts.Format(Text::LogMailingCancelled, {U("Mailing T1")}));
    EXPECT_FALSE(Rows(tasks->mainList()).contains(QStringLiteral("T1")));
    EXPECT_TRUE(Rows(reports->mainList()).contains(QStringLiteral("T1")));
    EXPECT_EQ(storage::CommandFile(world.Data()).ReadServiceStatus(), U(" ")) << "nothing for the service";
}

TEST_F(TasksTabTest, CancelAnsweredNoChangesNothing)
{
    ClickRow(tasks->mainList(), QStringLiteral("T1"));
    ClickLink(tasks, Text(Text::CancelMailingLink));
    EXPECT_EQ(StoredTask(database(), QStringLiteral("T1")).STATUS,
              static_cast<std::int32_t>(TaskStatus::Waiting));
    EXPECT_TRUE(world.state->logLines().isEmpty());
}

TEST_F(TasksTabTest, AChangeTheDatabaseRefusesIsReportedAndNotLogged)
{
    RefuseTaskUpdates(database());
    ClickRow(tasks->mainList(), QStringLiteral("T1"));
    world.dialogs.answers = {widgets::Answer::Yes, widgets::Answer::Yes};
    ClickLink(tasks, Text(Text::SendNowLink));
    ASSERT_EQ(LastBox()->severity, widgets::Severity::Error);
    EXPECT_TRUE(LastBox()->text.contains(U("disk full"))) << LastBox()->text.toStdString();
    EXPECT_TRUE(LastBox()->text.contains(U("Mailing T1")));

    ClickLink(tasks, Text(Text::CancelMailingLink));
    EXPECT_EQ(LastBox()->severity, widgets::Severity::Error);
    EXPECT_TRUE(world.state->logLines().isEmpty());
    EXPECT_EQ(StoredTask(database(), QStringLiteral("T1")).STATUS,
              static_cast<std::int32_t>(TaskStatus::Waiting));
    EXPECT_TRUE(world.state->pollEnabled);
}

} // namespace
} // namespace calvetta::testing
