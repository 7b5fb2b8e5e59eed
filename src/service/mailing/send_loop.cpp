// The loop walks the job table a page at a time by its key. Because SENT starts each run at the number
// of delivered rows, the break and the reconnect count messages over the whole mailing, while the
// sending limit counts only the deliveries of the current run.
#include "service/mailing/send_loop.h"

#include "storage/list_record.h"
#include "storage/records.h"

#include <deque>
#include <optional>
#include <utility>

namespace calvetta::service {

namespace {

constexpr int kWalkPage = 500;
constexpr std::int64_t kSecondsPerHour = 3600;
// A paused mailing is due again a minute after its limit period, so that the period has surely passed.
constexpr std::int64_t kPauseMarginSeconds = 60;
// A break this long or longer is not spent holding the server's connection open.
constexpr int kCloseForBreakSeconds = 5;
constexpr int kBreakStepsPerSecond = 2;
// The recipients whose messages are made ahead of the one being sent: the maker then always has the
// next one to make while the run's thread sends.
constexpr int kLookAhead = 2;
// A job database that cannot take a change is tried again after this many steps of kBreakStep.
constexpr int kJobDatabaseWaitSteps = 10;
// How often that is tried before the run gives up and leaves the mailing being sent, about ten minutes:
// the service's passes wait for the run meanwhile.
constexpr int kJobDatabaseAttempts = 120;

// The addresses that one pass takes, in key order. Pass 0 takes every undelivered row; retry pass p the
// rows that failed in pass p - 1.
class PassWalk
{
public:
    PassWalk(JobDatabase& job, int pass)
        : m_job(job), m_pass(pass), m_page(job.Undelivered(pass, {}, kWalkPage))
    {}

    bool AtEnd() const { return m_index >= m_page.size(); }
    const QString& Current() const { return m_page[m_index]; }
    // The address `steps` after the current one when it is on the same page.
    const QString* Following(int steps) const
    {
        return m_index + steps < m_page.size() ? &m_page[m_index + steps] : nullptr;
    }

    void Next()
    {
        if (++m_index < m_page.size())
            return;
        const QString last = m_page.back();
        m_page = m_job.Undelivered(m_pass, last, kWalkPage);
        m_index = 0;
    }

private:
    JobDatabase& m_job;
    int m_pass;
    QStringList m_page;
    qsizetype m_index = 0;
};

class Loop
{
public:
    explicit Loop(const SendLoopContext& context)
        : m_c(context), m_task(context.task), m_limits(context.list.smtp)
    {}

    bool Run()
    {
        LogSetup();
        if (!m_c.data.Begin())
            return false;
        std::optional<PassWalk> walk;
        try {
            walk.emplace(m_c.job, m_pass);
        } catch (const db::DatabaseError&) {
            Log(QStringLiteral("Error: Send ST: Could not open table: AJOB_") + m_task.TASKID);
            return false;
        }
        if (walk->AtEnd())
            return false;

        bool lastPassDone = false;
        while (!m_c.stop.StopRequested()) {
            if (lastPassDone) {
                m_c.saveTaskState();
                return true;
            }
            SendTo(*walk);
            if (SendingLimitReached()) {
                WriteBookkeeping();
                Pause();
                return true;
            }
            if (BreakDue()) {
                WriteBookkeeping();
                TakeBreak();
            }
            if (ReconnectDue())
                m_c.sender.CloseConnection();
            walk->Next();
            if (walk->AtEnd()) {
                WriteBookkeeping();
                lastPassDone = !StartNextPass(walk);
            }
        }
        WriteBookkeeping();
        return true;
    }

private:
    void Log(const QString& text) { m_c.reporter.Log(text); }

    void LogSetup()
    {
        Log(QString());
        Log(QStringLiteral("<Mail Server: %1>").arg(m_c.list.smtp.server));
        Log(QStringLiteral("<Setup Retries: %1>").arg(m_c.settings.retry));
        Log(QStringLiteral("<Setup Limit: %1 messages in %2 hours>")
                .arg(m_limits.limitMessages)
                .arg(m_limits.limitHours));
        Log(QStringLiteral("<Setup Break: %1 seconds after %2 messages>")
                .arg(m_limits.pauseSeconds)
                .arg(m_limits.pauseAfter));
        Log(QStringLiteral("<Setup #perCon: %1>").arg(m_c.settings.messagesPerConnection));
        Log(QString());
    }

    void SendTo(const PassWalk& walk)
    {
        const QString& address = walk.Current();
        ++m_task.SENT;
        bool delivered = false;
        if (const std::optional<QStringList> fields = FieldsOf(address); !fields) {
            // A member removed since the preparation: no retry in this run, the row stays as it is.
            WriteBookkeeping();
            Log(QStringLiteral("Error: Cannot get data for: ") + address);
        } else {
            delivered = m_c.sender.Send(address, *fields, [&] {
                WriteBookkeeping();
                LookAhead(walk);
            });
            WriteBookkeeping();
            RecordAttempt(address, delivered);
        }
        if (!delivered) {
            m_c.sender.CloseConnection();
            ++m_task.ERRORS;
        }
        m_bookkeeping.progress = {m_task.RECIPS, m_task.SENT, m_task.ERRORS, m_pass};
    }

    // The recipient's delivery count and the progress wait for the next send and are written while the
    // server takes that message in, the wait that it would otherwise be; they are never left for later
    // than that, and before a break, a pause, the end of a pass or of the loop they are written at once.
    // The job row never waits.
    void WriteBookkeeping()
    {
        if (!m_bookkeeping.progress)
            return;
        if (!m_bookkeeping.delivered.isEmpty())
            m_c.data.CountDelivery(std::exchange(m_bookkeeping.delivered, QString()));
        m_c.reporter.WriteProgress(*std::exchange(m_bookkeeping.progress, std::nullopt));
    }

    std::optional<QStringList> FieldsOf(const QString& address)
    {
        if (!m_ahead.empty() && m_ahead.front().address == address) {
            std::optional<QStringList> fields = std::move(m_ahead.front().fields);
            m_ahead.pop_front();
            return fields;
        }
        m_ahead.clear();
        return m_c.data.Fields(address);
    }

    // While the server takes in a message, the values of the recipients next in line are read and
    // their messages are made, so that the work overlaps. Nothing of it leaves before this recipient's
    // job row is written. Not across a break or a pause, which would leave a message waiting with a
    // stale date.
    void LookAhead(const PassWalk& walk)
    {
        for (int steps = 1; steps <= kLookAhead; ++steps) {
            const QString* next = walk.Following(steps);
            if (!next || PauseMayFollow(steps))
                return;
            if (static_cast<int>(m_ahead.size()) >= steps)
                continue; // looked up during an earlier send
            std::optional<QStringList> fields;
            try {
                fields = m_c.data.Fields(*next);
            } catch (const db::DatabaseError&) {
                // Not now, while the server takes a message in: the recipient's own turn reads it again
                // and ends the loop there, once this recipient's delivery is recorded.
                return;
            }
            m_ahead.push_back({*next, std::move(fields)});
            if (m_ahead.back().fields)
                m_c.sender.Prepare(*next, *m_ahead.back().fields);
        }
    }

    // Whether a break or the sending limit may come before the recipient `steps` ahead.
    bool PauseMayFollow(int steps) const
    {
        bool breakDue = false;
        if (m_limits.pauseAfter > 0 && m_limits.pauseSeconds > 0)
            for (int step = 0; step < steps; ++step)
                breakDue = breakDue || (m_task.SENT + step) % m_limits.pauseAfter == 0;
        const bool limitDue = m_limits.limitMessages > 0 && m_limits.limitHours > 0 &&
                              m_successes + steps >= m_limits.limitMessages;
        return breakDue || limitDue;
    }

    // The job row is committed before the next send, so a crash repeats one message at most. A row that
    // cannot be written now (a full disk) is waited for: sending on, no later delivery would be recorded,
    // and every one of them would go again. A stop meanwhile ends the loop as any stop does, so the run's
    // end decides: a cancel or a stop of the service finishes the mailing, and only the machine going
    // down leaves it being sent, which costs this one message again when it resumes.
    void RecordAttempt(const QString& address, bool delivered)
    {
        for (int attempt = 1;; ++attempt) {
            try {
                if (delivered)
                    m_c.job.MarkDelivered(address);
                else
                    m_c.job.MarkForRetry(address, m_pass + 1);
                break;
            } catch (const db::DatabaseError& error) {
                if (attempt == 1)
                    Log(QStringLiteral("DB: Update Error: ") + error.message());
                if (error.StatementRefused() || attempt >= kJobDatabaseAttempts)
                    throw;
                if (!WaitForJobDatabase(attempt))
                    break;
            }
        }
        if (delivered) {
            ++m_successes;
            m_bookkeeping.delivered = address;
        }
    }

    // False when a stop came during the wait.
    bool WaitForJobDatabase(int attempt)
    {
        if (attempt == 1) {
            m_c.sender.CloseConnection();
            Log(QStringLiteral("Waiting for the job database to take the change (disk full?); sending goes "
                               "on once it does"));
            m_c.reporter.WriteLastError(QStringLiteral("Waiting for the job database (disk full?)"));
        }
        for (int step = 0; step < kJobDatabaseWaitSteps; ++step) {
            if (m_c.stop.StopRequested())
                return false;
            m_c.sleep(kBreakStep);
        }
        return true;
    }

    void WriteProgress() { m_c.reporter.WriteProgress({m_task.RECIPS, m_task.SENT, m_task.ERRORS, m_pass}); }

    bool SendingLimitReached() const
    {
        return m_limits.limitMessages > 0 && m_limits.limitHours > 0 &&
               m_successes >= m_limits.limitMessages && m_task.HasUndelivered();
    }

    // SEND_DATE holds the time at which the scheduler took the task.
    void Pause()
    {
        m_task.STATUS = static_cast<std::int32_t>(storage::TaskStatus::Paused);
        m_task.SEND_DATE += m_limits.limitHours * kSecondsPerHour + kPauseMarginSeconds;
        m_c.sender.CloseConnection();
        m_c.saveTaskState();
    }

    bool BreakDue() const
    {
        return m_limits.pauseAfter > 0 && m_limits.pauseSeconds > 0 &&
               m_task.SENT % m_limits.pauseAfter == 0 && m_task.HasUndelivered();
    }

    // A stop request cuts the break short.
    void TakeBreak()
    {
        if (m_limits.pauseSeconds >= kCloseForBreakSeconds)
            m_c.sender.CloseConnection();
        for (int step = 0; step < kBreakStepsPerSecond * m_limits.pauseSeconds; ++step) {
            if (m_c.stop.StopRequested())
                return;
            m_c.sleep(kBreakStep);
        }
    }

    // EXTMAXCON of 0 or less never renews the connection.
    bool ReconnectDue() const
    {
        const int perConnection = m_c.settings.messagesPerConnection;
        return perConnection > 0 && m_task.SENT % perConnection == 0 && m_task.HasUndelivered();
    }

    // False when no pass is left: the retry passes are used up, or the next one finds no row.
    bool StartNextPass(std::optional<PassWalk>& walk)
    {
        WriteProgress();
        if (++m_pass > m_c.settings.retry)
            return false;
        Log(QStringLiteral("<Retry #%1>").arg(m_pass));
        walk.emplace(m_c.job, m_pass);
        return !walk->AtEnd();
    }

    const SendLoopContext& m_c;
    TaskRunState& m_task;
    const storage::ListSmtpSettings& m_limits;
    int m_pass = 0;
    int m_successes = 0; // deliveries of this run, over all passes

    struct Bookkeeping
    {
        QString delivered; // to be counted
        std::optional<MailingProgress> progress;
    };
    Bookkeeping m_bookkeeping; // of the last recipient, written during the next send

    struct Ahead
    {
        QString address;
        std::optional<QStringList> fields;
    };
    std::deque<Ahead> m_ahead; // the recipients next in line, looked up during the last sends
};

} // namespace

bool SendLoop(const SendLoopContext& context)
{
    return Loop(context).Run();
}

} // namespace calvetta::service
