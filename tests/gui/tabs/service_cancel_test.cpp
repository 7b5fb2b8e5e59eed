// Cancel of the mailing that the real service is sending: the tab leaves the row to the service and writes
// the cancel into the command file; the service stops between two recipients and finishes the mailing as a
// report, which the tabs then list.
#include "gui/tabs/mailing_tabs_fixture.h"
#include "storage/member_table.h"
#include "storage/scheduled_mailing.h"
#include "support/mail_servers.h"

#include <csignal>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace calvetta::testing {
namespace {

constexpr int kPatienceMs = 60'000;
constexpr int kMembers = 6;

bool WaitUntil(const std::function<bool()>& condition)
{
    for (int waited = 0; waited < kPatienceMs; waited += 50) {
        if (condition())
            return true;
        QTest::qWait(50);
    }
    return false;
}

class ServiceCancelTest : public MailingTabsTest
{
protected:
    void SetUp() override
    {
        // The service finds the data folder and the database through the per-machine settings.
        QDir().mkpath(QFileInfo(world.state->settings.localSettingsPath).absolutePath());
        world.state->settings.SaveConfig();

        storage::ALISTDB lists(database());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = U("L1");
        lists.LISTNAME = U("Jazz");
        lists.LISTEMAIL = U("jazz@example.org");
        lists.LISTACTIVE = 1;
        lists.DBTABLE = U("TAVO_L1");
        lists.SMTPSERVER = U("127.0.0.1");
        lists.SMTPPORT = sink.port();
        lists.SMTPTIMEOUT = kPatienceMs / 1000;
        ASSERT_TRUE(lists.Update());
        ASSERT_TRUE(storage::Database::CreateTable(database(), U("TAVO_L1")));
        storage::Database members(database());
        members.setTableName(U("TAVO_L1"));
        ASSERT_TRUE(members.Open());
        for (int i = 0; i < kMembers; ++i) {
            members.AddNew();
            members.TAVO_EMAIL = QStringLiteral("m%1@example.org").arg(i);
            ASSERT_TRUE(members.Update());
        }
        storage::TaskRow task = storage::NewMailingTask(U("L1"), Clock::NowSeconds() - 60);
        task.SUBJECT = U("Autumn at the club");
        task.RECIPIENT = U("[EMAIL]");
        ASSERT_EQ(storage::ScheduleMailing(database(), world.Data(), task,
                                           "From: jazz@example.org\r\nSubject: Autumn\r\n\r\nHello!\r\n"),
                  QString());
        taskId = task.TASKID;
        BuildTabs();
    }

    void TearDown() override
    {
        if (service.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(service.processId()), SIGUSR1);
            if (!service.waitForFinished(kPatienceMs))
                service.kill();
        }
    }

    void StartService()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("CALVETTA_SERVICE"));
        service.setProcessEnvironment(environment);
        service.setStandardInputFile(QProcess::nullDevice());
        service.setProcessChannelMode(QProcess::MergedChannels);
        service.start(QStringLiteral(CALVETTA_SERVICE_PROGRAM), {QStringLiteral("-console")});
        ASSERT_TRUE(service.waitForStarted());
    }

    storage::CommandFile commandFile() const { return storage::CommandFile(world.Data()); }

    // Each message takes the sink two seconds to answer: the mailing runs for a while.
    SmtpSink sink{2};
    QString taskId;
    QProcess service;
};

TEST_F(ServiceCancelTest, CancelOfTheMailingBeingSentGoesThroughTheService)
{
    StartService();
    ASSERT_TRUE(WaitUntil([&] {
        return commandFile().ReadServiceStatus() == storage::ServiceStatus::Sending(taskId);
    })) << service.readAll().toStdString();
    tasks->Refresh(); // as the poll does when the service says a mailing started
    ASSERT_EQ(Rows(tasks->mainList()).at(taskId)[3], Text(Text::TaskSending));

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
