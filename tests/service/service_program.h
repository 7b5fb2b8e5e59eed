// The service program as the tests run it: a documents folder whose per-machine settings name a data
// folder, the program started and ended as administrators start and end it, and the waits for what it
// shows. A detached service that a failed test leaves behind is killed.
#pragma once

#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "storage/command_file.h"
#include "support/temp_folder.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace calvetta::service {

// Far longer than anything here takes; a guard against a hang, not a measure of speed.
inline constexpr int kPatienceMs = 60'000;

inline const QString kProgram = QStringLiteral(CALVETTA_SERVICE_PROGRAM);

struct Outcome
{
    int exitCode = -1;
    QString output;
};

class ServiceProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << kProgram.toStdString();
        ASSERT_TRUE(QDir().mkpath(DataFolder() + QStringLiteral("logs")));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(LocalSettings()).absolutePath()));
        SetDataFolder(DataFolder());
    }

    void TearDown() override
    {
        // A detached service that a failed test left behind.
        if (const auto process = Control().RunningProcess())
            ::kill(static_cast<pid_t>(*process), SIGKILL);
    }

    QString Documents() const { return m_folder.Path(QStringLiteral("documents/")); }
    QString LocalSettings() const { return Documents() + QStringLiteral("Brenik Calvetta/local9.brenik"); }
    QString DataFolder() const { return m_folder.Path(QStringLiteral("data/")); }
    QString UnitFolder() const { return m_folder.Path(QStringLiteral("units")); }
    QString UnitFile() const { return UnitFolder() + QStringLiteral("/calvetta.service"); }

    void SetDataFolder(const QString& folder)
    {
        ASSERT_TRUE(
            Profile(LocalSettings()).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), folder));
    }

    ServiceControl Control() const { return ServiceControl(LocalSettings(), kProgram); }
    storage::CommandFile CommandFile() const { return storage::CommandFile(DataFolder()); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), Documents());
        environment.insert(QLatin1String(kUnitFolderVariable), UnitFolder());
        environment.remove(QStringLiteral("CALVETTA_SERVICE"));
        return environment;
    }

    // `input` names a file for the program's standard input; by default it is a pipe from the test.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& input = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->setProcessChannelMode(QProcess::MergedChannels);
        if (!input.isEmpty())
            process->setStandardInputFile(input);
        process->start(kProgram, arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    static Outcome Finish(QProcess& process)
    {
        EXPECT_TRUE(process.waitForFinished(kPatienceMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
    }

    Outcome Run(const QStringList& arguments, const QByteArray& input = {})
    {
        auto process = Start(arguments);
        process->write(input);
        process->closeWriteChannel();
        return Finish(*process);
    }

    // Waits until the console service has started and prompts for its first key.
    static bool WaitForPrompt(QProcess& process)
    {
        QByteArray seen;
        while (!seen.contains("Press 'x' (lower case) to close application")) {
            if (!process.waitForReadyRead(kPatienceMs))
                return false;
            seen += process.peek(process.bytesAvailable());
        }
        return true;
    }

    static bool WaitUntil(const std::function<bool()>& condition)
    {
        for (int waited = 0; waited < kPatienceMs; waited += 20) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    testing::TempFolder m_folder;
};

} // namespace calvetta::service
