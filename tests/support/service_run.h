// The real service for the tests that click through windows: tavosvc run in the foreground on a test's
// own installation, stopped when the test ends however it ends, a pass asked for through the command
// file, and a mailing to a list's members that falls due at once.
#pragma once

#include "platform/clock.h"
#include "platform/paths.h"
#include "storage/command_file.h"
#include "storage/program_settings.h"
#include "storage/scheduled_mailing.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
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
    // The service finds its data folder and database through the per-machine settings, which it looks
    // for in the documents folder of the environment. Both must be the test's own: a service started on
    // anything else would mail the lists of whoever runs the tests.
    ServiceRun(const QString& localSettingsPath, const QString& dataFolder) : m_commands(dataFolder)
    {
        EXPECT_EQ(QFileInfo(LocalSettingsPath()).absoluteFilePath(),
                  QFileInfo(localSettingsPath).absoluteFilePath())
            << "the service would read another local9.brenik";
        storage::ProgramSettings settings(localSettingsPath);
        settings.LoadConfig();
        EXPECT_EQ(QDir(settings.dataFolder).absolutePath(), QDir(dataFolder).absolutePath())
            << "local9.brenik names another data folder";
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

    // True once the console asks for its key: the service has read its settings and its command file.
    bool WaitForPrompt()
    {
        return WaitUntil([&] {
            ReadOutput();
            return m_output.contains("Press 'x' (lower case) to close application");
        });
    }

    // Asks for a pass through the command file and waits for the refresh request that ends it. A request
    // that reaches the service while it is busy is dropped, so it is made again now and then until the
    // pass comes.
    bool Pass()
    {
        m_commands.TakeGuiCommand();
        QElapsedTimer asked;
        return WaitUntil([&] {
            if (!asked.isValid() || asked.elapsed() > 5000) {
                m_commands.WriteServiceCommand(storage::ServiceCommand::Synchronize);
                asked.start();
            }
            return m_commands.TakeGuiCommand() == storage::GuiCommand::RefreshAll;
        });
    }

    // What the service wrote to its console so far, for a failure message.
    std::string Output()
    {
        ReadOutput();
        return m_output.toStdString();
    }

private:
    void ReadOutput() { m_output += m_process.readAll(); }

    storage::CommandFile m_commands;
    QProcess m_process;
    QByteArray m_output;
};

// Schedules a mailing of `message` to every member of the list `listId` that is due already, its
// recipient line `recipient`; returns its task id.
inline QString ScheduleDueMailing(db::Connection& database, const QString& dataFolder, const QString& listId,
                                  const QString& subject, const QByteArray& message,
                                  const QString& recipient = QStringLiteral("[EMAIL]"))
{
    storage::TaskRow task = storage::NewMailingTask(listId, Clock::NowSeconds() - 60);
    task.SUBJECT = subject;
    task.RECIPIENT = recipient;
    EXPECT_EQ(storage::ScheduleMailing(database, dataFolder, task, message), QString());
    return task.TASKID;
}

} // namespace calvetta::testing
