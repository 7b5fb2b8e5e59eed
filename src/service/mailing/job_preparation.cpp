// The steps of a preparation, in the order of the service log that they write.
#include "service/mailing/job_preparation.h"

#include "platform/clock.h"
#include "platform/database/condition.h"
#include "platform/database/connect_string.h"
#include "platform/text_file.h"
#include "service/mailing/recipient_source.h"
#include "storage/list_record.h"
#include "storage/scheduled_mailing.h"
#include "storage/string_array_file.h"

#include <optional>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace calvetta::service {

namespace {

constexpr int kCopyAttempts = 2; // from an outside database
constexpr int kRuleLength = 79;

class Preparation
{
public:
    explicit Preparation(const PreparationContext& context)
        : m_c(context), m_linked(IsLinkedList(context.list))
    {}

    std::unique_ptr<JobDatabase> Run()
    {
        const std::int64_t preparedAt = Clock::NowSeconds();
        LogStart(preparedAt);
        m_blacklist = storage::LoadBlacklist(m_c.dataFolder);

        // Every run opens a linked list's outside database, so that one it cannot reach is told before
        // the send loop; a member-table list shows its condition on every run.
        const bool firstRun = m_c.task.RECIPS == 0;
        if (m_linked && !OpenOutside())
            return nullptr;
        std::optional<QString> condition;
        if (firstRun || !m_linked)
            condition = Condition();
        if (firstRun && !condition)
            return nullptr;

        std::unique_ptr<JobDatabase> job = OpenJob(firstRun);
        if (!job)
            return nullptr;
        if (firstRun) {
            m_c.task.START_DATE = preparedAt;
            Log(QStringLiteral("<Blacklist Entries: %1>").arg(m_blacklist.entries().size()));
            Log(QStringLiteral("Query recipients from database"));
            m_c.task.SENT = 0;
            m_c.task.ERRORS = 0;
            if (!Copy(*job, *condition))
                return nullptr;
        }
        if (!Count(*job) || m_c.task.RECIPS == 0)
            return nullptr;
        return job;
    }

private:
    void Log(const QString& text) { m_c.reporter.Log(text); }

    void LogStart(std::int64_t preparedAt)
    {
        Log(LogRule());
        Log(QStringLiteral("Send Message %1").arg(LogTimeText(preparedAt)));
        Log(LogRule());
        Log(QStringLiteral(" "));
        Log(QStringLiteral("List: %1").arg(m_c.list.main.name));
        Log(QStringLiteral("Email: %1").arg(m_c.list.main.address));
        Log(QStringLiteral("Subject: %1").arg(m_c.task.SUBJECT));
        Log(QStringLiteral("JobID: %1").arg(m_c.task.TASKID));
    }

    QString OutsideText() const { return db::MaskPassword(m_c.list.ext.connectString); }

    bool OpenOutside()
    {
        m_outside = m_c.outside.Get();
        if (m_outside)
            return true;
        Log(QStringLiteral(
            "The mailservice cannot access the external database (NO PERMISSION / NOT FOUND)."));
        return false;
    }

    // The mailing's condition as SQL of the database that it runs on (empty for every member), or
    // nothing when it sends to nobody.
    std::optional<QString> Condition()
    {
        const RecipientFilter& filter = m_c.task.filter;
        if (filter.unreadable) {
            Log(QStringLiteral("Error: Cannot read the recipient filter of the job (Job sent to nobody)"));
            return std::nullopt;
        }
        const QString condition =
            m_linked ? filter.condition : RewriteForMemberTable(filter.condition, m_c.list.ext.fieldNames);
        const db::Connection& target = m_linked ? *m_outside : m_c.database;
        const auto translated = db::TranslateCondition(condition, target.dialect());
        if (const auto* refused = std::get_if<db::ConditionError>(&translated)) {
            Log(QStringLiteral("Error: Recipient filter refused: %1 (Job sent to nobody)")
                    .arg(refused->reason));
            Log(QStringLiteral("Filter: %1").arg(condition));
            return std::nullopt;
        }
        const QString sql = std::get<QString>(translated);
        const QString base = m_linked ? QStringLiteral("[%1] IS NOT NULL").arg(m_c.list.ext.emailColumn)
                                      : QStringLiteral("TAVO_STATUS=0");
        Log(QStringLiteral("SQL-Where: %1").arg(sql.isEmpty() ? base : base + QStringLiteral(" AND ") + sql));
        return sql;
    }

    std::unique_ptr<JobDatabase> OpenJob(bool firstRun)
    {
        const QString path = JobDatabasePath(m_c.dataFolder, m_c.task.TASKID);
        try {
            return JobDatabase::Open(path, m_c.task.TASKID, firstRun);
        } catch (const db::DatabaseError& error) {
            Log(QStringLiteral("Error: Cannot open job database file"));
            Log(error.message());
            // A disk that is full or a file that is busy may pass: the mailing is left being sent and
            // taken up again, rather than ended with nobody mailed. A later run's file that is gone
            // stays gone.
            if (!error.StatementRefused() && (firstRun || QFileInfo::exists(path)))
                throw;
            return nullptr;
        }
    }

    std::unique_ptr<RecipientSource> Source(const QString& condition)
    {
        if (m_linked)
            return std::make_unique<LinkedSource>(
                *m_outside, LinkedTable{m_c.list.ext.table, m_c.list.ext.emailColumn, condition},
                m_c.database, m_c.list.memberTable);
        return std::make_unique<MemberTableSource>(m_c.database, m_c.list.memberTable, condition);
    }

    // The first run's copy. A job table that exists already was filled completely by an earlier run that
    // ended before it could count it: it is used as it stands.
    bool Copy(JobDatabase& job, const QString& condition)
    {
        int blacklisted = 0;
        if (!job.HasJobTable()) {
            const int attempts = m_linked ? kCopyAttempts : 1;
            for (int attempt = 1; attempt <= attempts; ++attempt) {
                blacklisted = 0;
                try {
                    if (!CopyOnce(job, condition, blacklisted)) {
                        Log(QStringLiteral("Copy of recipients given up: the job was stopped"));
                        return false;
                    }
                    break;
                } catch (const db::DatabaseError& error) {
                    if (attempt < attempts)
                        continue;
                    // Only a query that the database refused as written sends to nobody. Any other
                    // error may pass: the mailing is left being sent and its copy starts again on the
                    // next run, so that a moment's trouble never ends a mailing unsent.
                    if (!error.StatementRefused())
                        throw;
                    Log(error.message());
                    LogCopyFailure();
                    return false;
                }
            }
        }
        Log(QStringLiteral("Blacklisted: %1").arg(blacklisted));
        return true;
    }

    // Only the machine going down cuts the copy short: the mailing is then copied afresh at the next
    // start. The stop control and a cancel end the mailing for good, and its report counts on the whole
    // copy; the send loop leaves before its first recipient.
    bool CopyOnce(JobDatabase& job, const QString& condition, int& blacklisted)
    {
        const auto goingDown = [this] { return m_c.stop.StopRequested() && m_c.stop.MachineGoingDown(); };
        const std::unique_ptr<RecipientSource> source = Source(condition);
        return job
            .CreateAndFill([&](JobDatabase::Filler& filler) {
                Log((m_linked ? QStringLiteral("Create Table AJOB_%1")
                              : QStringLiteral("Create table AJOB_%1"))
                        .arg(m_c.task.TASKID));
                Log(QStringLiteral("Copy recipients ..."));
                return CopyRecipients(*source, m_blacklist, filler, goingDown, blacklisted);
            })
            .has_value();
    }

    void LogCopyFailure()
    {
        if (m_linked)
            Log(QStringLiteral("Could not open DB=%1 Table=%2 Select=SELECT [%3] FROM [%2]")
                    .arg(OutsideText(), m_c.list.ext.table, m_c.list.ext.emailColumn));
        else
            Log(QStringLiteral("Error: Could not query the members of %1 (Job sent to nobody)")
                    .arg(m_c.list.memberTable));
    }

    bool Count(JobDatabase& job)
    {
        try {
            m_c.task.RECIPS = job.CountRecipients();
            m_c.task.SENT = job.CountDelivered();
        } catch (const db::DatabaseError&) {
            m_c.task.RECIPS = 0;
            Log(QStringLiteral("ERROR: Cannot query JOBDB"));
            return false;
        }
        Log(QStringLiteral("Recipients: %1").arg(m_c.task.RECIPS));
        Log(QStringLiteral("Sent: %1").arg(m_c.task.SENT));
        Log(QStringLiteral("Unsent: %1").arg(m_c.task.RECIPS - m_c.task.SENT));
        m_c.task.ERRORS = 0;
        return true;
    }

    const PreparationContext& m_c;
    const bool m_linked;
    storage::CStringArrayFile m_blacklist;
    db::Connection* m_outside = nullptr;
};

} // namespace

std::unique_ptr<JobDatabase> PrepareJob(const PreparationContext& context)
{
    return Preparation(context).Run();
}

RecipientFilter ReadRecipientFilter(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const std::optional<QString> text = ReadTextFile(path, Unmarked::Utf16Le);
    if (!text)
        return {QString(), true};
    const QStringList lines = SplitTextLines(*text);
    return {lines.isEmpty() ? QString() : lines.front().left(storage::kRecipientFilterChars).trimmed(),
            false};
}

QString LogTimeText(std::int64_t seconds)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(QDateTime::fromSecsSinceEpoch(seconds), QStringLiteral("ddd, dd MMM yyyy HH:mm"));
}

QString LogRule()
{
    return QString(kRuleLength, QLatin1Char('/'));
}

} // namespace calvetta::service
