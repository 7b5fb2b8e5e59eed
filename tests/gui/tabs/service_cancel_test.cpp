// Cancel of the mailing that the real service is sending: the tab leaves the row to the service and writes
// the cancel into the command file; the service stops between two recipients and finishes the mailing as a
// report, which the tabs then list.
#include "gui/service_run.h"
#include "gui/tabs/mailing_tabs_fixture.h"
#include "support/mail_servers.h"

namespace calvetta::testing {
namespace {

constexpr int kMembers = 6;

class ServiceCancelTest : public MailingTabsTest
{
protected:
    void SetUp() override
    {
        taskId = ScheduleSinkMailing(world, sink.port(), {.members = kMembers});
        BuildTabs();
    }

    storage::CommandFile commandFile() const { return storage::CommandFile(world.Data()); }

    // Each message takes the sink two seconds to answer: the mailing runs for a while.
    SmtpSink sink{2};
    QString taskId;
    ServiceRun service{world.state->settings.localSettingsPath, world.Data()};
};

TEST_F(ServiceCancelTest, CancelOfTheMailingBeingSentGoesThroughTheService)
{
    service.Start();
    ASSERT_TRUE(WaitUntil([&] {
        return commandFile().ReadServiceStatus() == storage::ServiceStatus::Sending(taskId);
    })) << service.Output();
    // As the poll does when the service says a mailing started; the service may write its status a
    // moment before it commits the task's row.
    ASSERT_TRUE(WaitUntil([&] {
        tasks->Refresh();
        return Rows(tasks->mainList()).at(taskId)[3] == Text(Text::TaskSending);
    }));

    ClickRow(tasks->mainList(), taskId);
    world.dialogs.answers = {widgets::Answer::Yes};
    ClickLink(tasks, Text(Text::CancelMailingLink));
    EXPECT_EQ(StoredTask(database(), taskId).STATUS, static_cast<std::int32_t>(TaskStatus::Sending))
        << "the row is the service's";
    EXPECT_TRUE(world.state->logLines().isEmpty());

    ASSERT_TRUE(
        WaitUntil([&] { return commandFile().TakeGuiCommand() == storage::GuiCommand::MailingEnded; }));
    const storage::TaskRow task = StoredTask(database(), taskId);
    EXPECT_EQ(task.STATUS, static_cast<std::int32_t>(TaskStatus::Finished));
    EXPECT_LT(task.SENT, kMembers) << "stopped between two recipients";
    EXPECT_EQ(static_cast<int>(sink.Messages().size()), task.SENT);

    // The refreshes that "UTR" asks for.
    world.state->Refresh(gui::View::Tasks);
    world.state->Refresh(gui::View::Reports);
    EXPECT_FALSE(Rows(tasks->mainList()).contains(taskId));
    EXPECT_EQ(Rows(reports->mainList()).at(taskId)[3], QStringLiteral("%1/%2").arg(task.SENT).arg(kMembers));
}

} // namespace
} // namespace calvetta::testing
