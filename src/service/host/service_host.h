// The service's state and start-up: the settings it works with, the data folder that it holds for itself
// while it runs, its logs, the command file, the stop event and the one worker thread. Everything the
// service does happens on that worker; the thread that started it only asks it to stop and waits.
#pragma once

#include "platform/service_manager/service_identity.h"
#include "service/host/command_channel.h"
#include "service/host/service_events.h"
#include "service/host/service_jobs.h"
#include "service/host/service_log.h"
#include "service/host/service_settings.h"
#include "storage/command_file.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <QString>

class QLockFile;

namespace calvetta::service {

class Worker;

// The version that the service publishes and logs.
QString ServiceVersion();

class ServiceHost
{
public:
    explicit ServiceHost(QString localSettingsPath);
    ~ServiceHost(); // stops the worker and waits for it
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    // Start-up: reads the settings, takes the data folder for this service, writes the start to the
    // service log and makes the command file new with the service's status and version. False, with the
    // reason on the console, when the service cannot run: no data folder, or another service on it.
    bool Init();

    // Starts the one worker thread. False, with the reason on the console and in the log, when it cannot
    // be started: the service then cannot run.
    bool StartWorker(ServiceJobs& jobs);

    void RequestStop(StopKind kind) { m_stop.Set(kind); }
    // True when the worker has finished within the time.
    bool WaitUntilFinished(std::chrono::milliseconds limit) const { return m_finished.Wait(limit); }

    // Valid after a successful Init.
    const ServiceSettings& settings() const { return m_settings; }
    ServiceLog& log() { return *m_log; }
    storage::CommandFile& commandFile() { return *m_commandFile; }
    CommandChannel& commands() { return *m_channel; }

private:
    bool HasDataFolder() const;
    bool TakeDataFolder();
    void LogStart();
    void PrepareCommandFile();

    QString m_localSettingsPath;
    ServiceSettings m_settings;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<ServiceLog> m_log;
    std::optional<storage::CommandFile> m_commandFile;
    StopEvent m_stop;
    ManualResetEvent m_finished;
    std::optional<CommandChannel> m_channel;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
};

} // namespace calvetta::service
