// The real service for window tests: tavosvc run in the foreground on a GuiWorld's data folder, stopped when
// the test ends however it ends, and a list whose SMTP server is a test's smtp-sink, with a mailing to its
// members that falls due at once.
#pragma once

#include "gui/gui_world.h"
#include "platform/clock.h"
#include "storage/member_table.h"
#include "storage/scheduled_mailing.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace calvetta::testing {

// How long a test waits for the service: its start, a message to a slow sink, its stop.
inline constexpr int kServicePatienceMs = 60'000;

// Keeps the events flowing (the window's timers, its poll) until the condition holds or patience ends.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    for (int waited = 0; waited < kServicePatienceMs; waited += 50) {
        if (condition())
            return true;
        QTest::qWait(50);
    }
    return condition();
}

class ServiceRun
{
public:
    // The service finds the data folder and the database through the per-machine settings.
    explicit ServiceRun(GuiWorld& world)
    {
        QDir().mkpath(QFileInfo(world.state->settings.localSettingsPath).absolutePath());
        world.state->settings.SaveConfig();
    }

    // Stops the service as its stop command does (SIGUSR1), and kills it when it does not end in time.
    ~ServiceRun()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1);
        if (!m_process.waitForFinished(kServicePatienceMs))
            m_process.kill();
        m_process.waitForFinished();
    }

    ServiceRun(const ServiceRun&) = delete;
    ServiceRun& operator=(const ServiceRun&) = delete;

    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("CALVETTA_SERVICE"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(CALVETTA_SERVICE_PROGRAM), {QStringLiteral("-console")});
        ASSERT_TRUE(m_process.waitForStarted());
    }

    // What the service wrote to its console so far, for a failure message.
    std::string Output() { return m_process.readAll().toStdString(); }

private:
    QProcess m_process;
};

// The list that a sink mailing goes to: "L1", its mail sent through the sink on `sinkPort`.
struct SinkMailing
{
    QString listName = QStringLiteral("Jazz");
    QString subject = QStringLiteral("Autumn at the club");
    int members = 6;
};

// Stores the list with its members m0@example.org, m1@... and schedules a mailing to all of them that is
// due already; returns its task id.
inline QString ScheduleSinkMailing(GuiWorld& world, quint16 sinkPort, const SinkMailing& mailing)
{
    db::Connection& database = world.database();
    storage::ALISTDB lists(database);
    EXPECT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = QStringLiteral("L1");
    lists.LISTNAME = mailing.listName;
    lists.LISTEMAIL = QStringLiteral("jazz@example.org");
    lists.LISTACTIVE = 1;
    lists.DBTABLE = QStringLiteral("TAVO_L1");
    lists.SMTPSERVER = QStringLiteral("127.0.0.1");
    lists.SMTPPORT = sinkPort;
    lists.SMTPTIMEOUT = kServicePatienceMs / 1000;
    EXPECT_TRUE(lists.Update());
    EXPECT_TRUE(storage::Database::CreateTable(database, QStringLiteral("TAVO_L1")));
    storage::Database members(database);
    members.setTableName(QStringLiteral("TAVO_L1"));
    EXPECT_TRUE(members.Open());
    for (int i = 0; i < mailing.members; ++i) {
        members.AddNew();
        members.TAVO_EMAIL = QStringLiteral("m%1@example.org").arg(i);
        EXPECT_TRUE(members.Update());
    }
    storage::TaskRow task = storage::NewMailingTask(QStringLiteral("L1"), Clock::NowSeconds() - 60);
    task.SUBJECT = mailing.subject;
    task.RECIPIENT = QStringLiteral("[EMAIL]");
    EXPECT_EQ(storage::ScheduleMailing(database, world.Data(), task,
                                       "From: jazz@example.org\r\nSubject: Autumn\r\n\r\nHello!\r\n"),
              QString());
    return task.TASKID;
}

} // namespace calvetta::testing
