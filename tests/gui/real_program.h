// The real main program, run as a user runs it, and its windows as the screen shows them, for the tests
// that start the program itself rather than build its window in the test.
#pragma once

#include "support/child_process.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace calvetta::testing {

inline const QString kMainWindowTitle = QStringLiteral("Calvetta 13.5");
inline const QString kSetupWindowTitle = QStringLiteral("Calvetta");

inline QString Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(FindProgram(QStringLiteral("xdotool")), arguments);
    tool.waitForFinished(10'000);
    return QString::fromLatin1(tool.readAllStandardOutput());
}

// The ids of the windows with exactly this title that are on the screen now.
inline QStringList VisibleWindows(const QString& title)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^") + title + QStringLiteral("$")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// tavo on the documents folder, with `extra` added to its environment only.
inline QProcess* StartMainProgram(const QString& documentsFolder, const QString& workingFolder,
                                  QObject* owner, const QProcessEnvironment& extra = {})
{
    auto* program = new QProcess(owner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), documentsFolder);
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(workingFolder);
    program->start(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavo"), {});
    return program;
}

inline void EndProgram(QProcess& program)
{
    program.terminate();
    if (!program.waitForFinished(10'000))
        program.kill();
}

} // namespace calvetta::testing
