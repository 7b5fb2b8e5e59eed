// The job database of a mailing: send/<TASKID>.mdb in the data folder, an embedded database of its own
// with the one table AJOB_<TASKID>, which lists the recipients of the mailing and whether each has been
// delivered. It is filled once, on the first run of the mailing, and every later run continues from it.
// The service never deletes it.
#pragma once

#include "platform/database/connection.h"
#include "storage/recordset.h"
#include "storage/table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::service {

// One recipient of a mailing.
struct JobRow
{
    QString EMAIL;
    std::int32_t STATUS = 0; // JobStatus
    // 0 when copied; after a failed attempt, the number of the retry pass that tries the address again.
    std::int32_t RETRY = 0;

    static const storage::TableDef<JobRow>& Table();
};

enum class JobStatus : std::int32_t
{
    Undelivered = 0,
    Delivered = 1,
};

// The longest address that the job table holds; a longer one is no recipient.
inline constexpr int kJobAddressWidth = 250;

QString JobTableName(const QString& taskId);
// <data folder>/send/<TASKID>.mdb
QString JobDatabasePath(const QString& dataFolder, const QString& taskId);

// The record class of one job table. The caller sets the filter before opening it.
class AJOBDB : public storage::Recordset<JobRow>
{
public:
    AJOBDB(db::Connection& jobDatabase, const QString& taskId);

    // Opens the rows of the filter; false when the table cannot be read.
    bool OpenJobTable() { return Open(); }

    // False on a database error, as for a table that exists already.
    static bool CreateJobTable(db::Connection& jobDatabase, const QString& taskId);
};

class JobDatabase
{
public:
    // Opens the mailing's job database. With `create`, a missing file is made first (the first run);
    // without, a missing file is an error. Throws db::DatabaseError.
    static std::unique_ptr<JobDatabase> Open(const QString& path, const QString& taskId, bool create);

    // What the first run's copy adds to the table. The addresses may come in any order: they are staged
    // and go into the table in the order of its key, which keeps a million inserts cheap.
    class Filler
    {
    public:
        void Add(const QString& address);

    private:
        friend class JobDatabase;
        explicit Filler(JobDatabase& job) : m_job(job) {}
        void Flush();
        JobDatabase& m_job;
        QStringList m_pending;
    };

    // True when the job table exists. Its creation and its copy are one transaction, so a table that
    // exists is complete.
    bool HasJobTable();

    // Creates the job table and fills it through `fill` in the same transaction; addresses that differ
    // only in letter case are one recipient. The number of recipients in the table; nullopt, with the
    // table absent, when `fill` returned false. When `fill` gives up or throws, nothing stays: the next run
    // starts the preparation again instead of sending a shorter mailing. Throws db::DatabaseError when the
    // table cannot be made, and what `fill` throws.
    std::optional<int> CreateAndFill(const std::function<bool(Filler&)>& fill);

    int CountRecipients();
    int CountDelivered();

    // The undelivered addresses that a pass takes, in key order after `after` (empty: from the start), at
    // most `limit` of them. Pass 0 takes every undelivered row, retry pass p those with RETRY p.
    QStringList Undelivered(int pass, const QString& after, int limit);

    // Each change is committed before it returns: a crash after a send repeats one message at most.
    // Throws db::DatabaseError; a row that is gone is an error that no retry mends (StatementRefused).
    void MarkDelivered(const QString& address);
    void MarkForRetry(const QString& address, int retryPass);

    const QString& taskId() const { return m_taskId; }
    db::Connection& connection() { return *m_connection; }

private:
    JobDatabase(std::unique_ptr<db::Connection> connection, QString taskId);
    QString Table() const;
    // Sets the column of the address's job row; throws when the row is gone.
    void SetColumn(const QString& address, const char* column, int value);

    std::unique_ptr<db::Connection> m_connection;
    QString m_taskId;
};

} // namespace calvetta::service
