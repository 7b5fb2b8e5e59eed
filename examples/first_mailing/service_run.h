// The real service program at work on the sample installation, as an administrator runs it: "tavosvc
// -console" with no input, so that it runs until its stop control, and "tavosvc -stop" to end it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QString>

class QProcess;

namespace calvetta::example {

// From here on Ctrl-C and SIGTERM end the example through its failure path, so that it removes what it
// made: the waits below notice them within a fraction of a second.
void CatchInterruptions();

class ServiceRun
{
public:
    // Starts the program in a console of its own. It finds the installation through $CALVETTA_DOCUMENTS,
    // which it inherits. Throws Failure when it cannot be started.
    explicit ServiceRun(const QString& program);
    // A service that still runs here, after a failure, is ended at once.
    ~ServiceRun();
    ServiceRun(const ServiceRun&) = delete;
    ServiceRun& operator=(const ServiceRun&) = delete;

    // Waits until `done` says so, looking every fraction of a second. Throws Failure, with what the
    // service said, when it ends first, `limit` passes or the example is interrupted; `what` names the
    // awaited event in those words ("the end of the mailing").
    void WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit, const QString& what);

    // Sends the stop control and waits for the service to end. Throws Failure when it does not end.
    void Stop();

    // What the service printed on its console so far, its lines indented for quoting.
    QString Console();

private:
    QString m_program;
    std::unique_ptr<QProcess> m_service;
    QString m_console;
};

} // namespace calvetta::example
