// The service is found beside this program and given nothing to read: a console whose input has ended
// waits for a signal, so it goes on until the stop control, as it would under any other starter.
#include "service_run.h"

#include "failure.h"

#include <csignal>

#include <QProcess>

namespace calvetta::example {

namespace {

constexpr int kLookMs = 200;
// The service ends after the recipient it is sending, which is a moment in pickup mode.
constexpr int kStopPatienceMs = 60'000;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void NoteInterruption(int)
{
    g_interrupted = 1;
}

} // namespace

void CatchInterruptions()
{
    std::signal(SIGINT, NoteInterruption);
    std::signal(SIGTERM, NoteInterruption);
}

ServiceRun::ServiceRun(const QString& program) : m_program(program), m_service(std::make_unique<QProcess>())
{
    m_service->setProcessChannelMode(QProcess::MergedChannels);
    m_service->setStandardInputFile(QProcess::nullDevice());
    m_service->start(m_program, {QStringLiteral("-console")});
    if (!m_service->waitForStarted())
        throw Failure(
            QStringLiteral("The service %1 cannot be started: %2").arg(m_program, m_service->errorString()));
}

ServiceRun::~ServiceRun()
{
    if (m_service->state() == QProcess::NotRunning)
        return;
    m_service->kill();
    m_service->waitForFinished();
}

QString ServiceRun::Console()
{
    m_console += QString::fromLocal8Bit(m_service->readAll());
    QString quoted;
    for (const QString& line : m_console.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        quoted += QStringLiteral("    ") + line + QLatin1Char('\n');
    return quoted;
}

void ServiceRun::WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit, const QString& what)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (g_interrupted)
            throw Failure(QStringLiteral("Interrupted before %1.").arg(what));
        if (m_service->waitForFinished(kLookMs))
            throw Failure(QStringLiteral("The service ended before %1. It said:\n%2").arg(what, Console()));
        if (std::chrono::steady_clock::now() > deadline)
            throw Failure(QStringLiteral("%1 did not come within %2 seconds. The service said:\n%3")
                              .arg(what.left(1).toUpper() + what.mid(1))
                              .arg(limit.count())
                              .arg(Console()));
        Console(); // so that a talkative service never waits for its pipe
    }
}

void ServiceRun::Stop()
{
    QProcess control;
    control.setProcessChannelMode(QProcess::ForwardedChannels);
    control.start(m_program, {QStringLiteral("-stop")});
    if (!control.waitForFinished(kStopPatienceMs) || control.exitCode() != 0)
        throw Failure(QStringLiteral("The stop control \"%1 -stop\" failed.").arg(m_program));
    if (!m_service->waitForFinished(kStopPatienceMs))
        throw Failure(QStringLiteral("The service did not end within %1 seconds of its stop control. It "
                                     "said:\n%2")
                          .arg(kStopPatienceMs / 1000)
                          .arg(Console()));
    if (m_service->exitStatus() != QProcess::NormalExit || m_service->exitCode() != 0)
        throw Failure(QStringLiteral("The service ended with exit code %1. It said:\n%2")
                          .arg(m_service->exitCode())
                          .arg(Console()));
}

} // namespace calvetta::example
