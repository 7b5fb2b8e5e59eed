// Starting other programs: always an argument vector, never a shell.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

namespace calvetta {

// Variables set for a started program only, over this process's own environment, which stays as it is.
using ExtraEnvironment = QList<std::pair<QString, QString>>;

// What the variables of a started program are set over: this process's own, or nothing at all.
enum class EnvironmentBase
{
    Inherited,
    Empty,
};

// Starts the program detached from this process, its input and output on the null device; true when it
// started.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                   const ExtraEnvironment& environment = {},
                   EnvironmentBase base = EnvironmentBase::Inherited);

struct ProcessResult
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray output; // standard output and standard error, merged
};

// Runs the program to its end; nullopt when it did not start or did not end within the time-out
// (it is then killed).
std::optional<ProcessResult> RunProgram(const QString& program, const QStringList& arguments,
                                        std::chrono::milliseconds timeout);

} // namespace calvetta
