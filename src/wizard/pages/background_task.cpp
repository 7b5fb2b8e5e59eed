#include "wizard/pages/background_task.h"

#include <system_error>

#include <QMetaObject>

namespace calvetta::wizard {

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent)
{}

BackgroundTask::~BackgroundTask()
{
    Stop();
}

bool BackgroundTask::Start(Work work, std::function<void()> finished)
{
    if (m_running)
        return false;
    Join();
    m_cancel = false;
    m_running = true;
    const unsigned generation = ++m_generation;
    m_runGeneration = generation;
    try {
        m_thread = std::thread([this, work = std::move(work), finished = std::move(finished), generation] {
            work(m_cancel);
            QMetaObject::invokeMethod(
                this,
                [this, finished, generation] {
                    if (generation != m_generation)
                        return;
                    m_running = false;
                    Join();
                    if (finished)
                        finished();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // The machine gives no more threads: the page says so and goes on without its worker.
        m_running = false;
        return false;
    }
    return true;
}

void BackgroundTask::Stop()
{
    m_cancel = true;
    ++m_generation;
    Join();
    m_running = false;
}

void BackgroundTask::Post(std::function<void()> step)
{
    const unsigned generation = m_runGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, step = std::move(step), generation] {
            if (generation == m_generation)
                step();
        },
        Qt::QueuedConnection);
}

void BackgroundTask::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace calvetta::wizard
