// One run of a mailing (a "task": a row of TAVO9_TASKS with its files send/<TASKID>.eml and, optionally,
// send/<TASKID>.fil), from the task row to its end state: the settings read for it, the task marked as
// being sent, the mail session, the preparation of the job and the send loop, the end state with its log
// lines, and the closing report to the client that submitted the mailing.
//
// Task statuses: 0 waiting, 1 being sent (also left by a run that the service did not finish, and taken
// again), 2 finished, 3 paused by the list's sending limit until its new due time.
#pragma once

#include "platform/database/connection.h"
#include "service/mailing/mailing_host.h"
#include "service/mailing/task_run_state.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}
namespace calvetta::mail {
class CMailSession;
}

namespace calvetta::service {

struct MailingMessage;

// What each run reads from config9.brenik, section TAVO.
struct MailingSettings
{
    QString messageId = QStringLiteral("none");
    QString mailer = QStringLiteral("listname");
    QString heloHostName = QStringLiteral("auto");
    int retry = 3;
    int messagesPerConnection = 20; // EXTMAXCON

    // Missing files or keys give the defaults.
    static MailingSettings Load(const QString& sharedSettingsPath);
};

struct MailingEnvironment
{
    QString localSettingsPath; // local9.brenik, whose DBLINK names the database
    QString dataFolder;        // DATADIR
    MailingReporter& reporter;
    StopSignal& stop;
    // The waits of a break; a test replaces it. Empty: the thread sleeps.
    std::function<void(std::chrono::milliseconds)> sleep;
};

class MailingRun
{
public:
    explicit MailingRun(MailingEnvironment environment);
    ~MailingRun();

    // Sends the mailing of the task, which the due check has just taken. True when the run reached the
    // end of its sending phase; false when it ended earlier: the database could not be opened (the task
    // stays due), a stop of the service came before the task was loaded (a cancel runs on, so that the
    // ended task counts its recipients), or the task could not be loaded or its list is gone (the task
    // is finished). A database error is logged and never leaves this call: the task is then left as it
    // stands, to be taken again.
    bool RunTask(const QString& taskId);

    // The record of the task of the last run.
    const TaskRunState& task() const { return m_task; }

private:
    bool Run(const QString& taskId);
    bool OpenDatabase();
    std::optional<MailingMessage> LoadTask();
    void SaveTaskState();
    void SendJob(storage::CListRecord& list, mail::CMailSession& session, MailingMessage message);
    void EndRun();
    void SendReportIfAsked(const storage::CListRecord& list, mail::CMailSession& session);
    void Log(const QString& text) { m_env.reporter.Log(text); }

    MailingEnvironment m_env;
    MailingSettings m_settings;
    std::unique_ptr<db::Connection> m_database;
    TaskRunState m_task;
};

} // namespace calvetta::service
