// Other programs are started with an argument vector, so no value ever passes through a shell.
#include "platform/process.h"

#include <algorithm>
#include <climits>

#include <QProcess>

namespace calvetta {

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   const ExtraEnvironment& environment, EnvironmentBase base)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    if (!environment.isEmpty() || base == EnvironmentBase::Empty) {
        QProcessEnvironment variables =
            base == EnvironmentBase::Empty ? QProcessEnvironment() : QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process.setProcessEnvironment(variables);
    }
    // A detached program outlives this one: it holds none of its terminal or pipes, which would keep a
    // reader of this program's output waiting for as long as the other runs.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

std::optional<ProcessResult> RunProgram(const QString& program, const QStringList& arguments,
                                        std::chrono::milliseconds timeout)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A program that reads its input sees its end at once instead of waiting out the time-out.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    // Qt waits forever for a negative time, so the time-out is kept to what an int holds.
    const auto waitMs =
        static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX));
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    ProcessResult result;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    result.output = process.readAll();
    return result;
}

} // namespace calvetta
