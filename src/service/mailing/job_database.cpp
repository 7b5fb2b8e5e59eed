// The job table is walked a page at a time by its key, each page one finished statement, so that a
// mailing of a million recipients neither holds its keys in memory nor keeps a cursor open while every
// row is updated.
#include "service/mailing/job_database.h"

#include "platform/database/connect_string.h"

#include <QDir>
#include <QFileInfo>

namespace calvetta::service {

namespace {

constexpr int kUndelivered = static_cast<int>(JobStatus::Undelivered);
constexpr int kDelivered = static_cast<int>(JobStatus::Delivered);
// The addresses of the first run wait here, in the same transaction, until they go into the job table.
const QString kStaging = QStringLiteral("job_staging");
constexpr qsizetype kStagingBatch = 200;

} // namespace

const storage::TableDef<JobRow>& JobRow::Table()
{
    using R = JobRow;
    static const storage::TableDef<JobRow> table{
        QString(), // named after the task
        storage::CreateLayout::Compact,
        {
            {"EMAIL", db::ColumnType::Text, kJobAddressWidth, &R::EMAIL, true, true},
            {"STATUS", db::ColumnType::Integer, 0, &R::STATUS},
            {"RETRY", db::ColumnType::Integer, 0, &R::RETRY},
        },
    };
    return table;
}

QString JobTableName(const QString& taskId)
{
    return QStringLiteral("AJOB_") + taskId;
}

QString JobDatabasePath(const QString& dataFolder, const QString& taskId)
{
    return QDir(dataFolder).filePath(QStringLiteral("send/%1.mdb").arg(taskId));
}

AJOBDB::AJOBDB(db::Connection& jobDatabase, const QString& taskId)
    : Recordset(jobDatabase, JobRow::Table(), JobTableName(taskId))
{}

bool AJOBDB::CreateJobTable(db::Connection& jobDatabase, const QString& taskId)
{
    const auto& table = JobRow::Table();
    return storage::CreateTable(jobDatabase, JobTableName(taskId), table.layout, storage::ColumnSpecs(table));
}

std::unique_ptr<JobDatabase> JobDatabase::Open(const QString& path, const QString& taskId, bool create)
{
    // A file left empty by a creation that was cut short is an empty database, and opens as one.
    auto connection = create && !QFileInfo::exists(path)
                          ? db::Connection::CreateEmbedded(path)
                          : db::Connection::Open(db::EmbeddedConnectString(path));
    return std::unique_ptr<JobDatabase>(new JobDatabase(std::move(connection), taskId));
}

JobDatabase::JobDatabase(std::unique_ptr<db::Connection> connection, QString taskId)
    : m_connection(std::move(connection)), m_taskId(std::move(taskId))
{}

QString JobDatabase::Table() const
{
    return m_connection->Quote(JobTableName(m_taskId));
}

bool JobDatabase::HasJobTable()
{
    return m_connection->TableExists(JobTableName(m_taskId));
}

std::optional<int> JobDatabase::CreateAndFill(const std::function<bool(Filler&)>& fill)
{
    db::Transaction transaction(*m_connection, db::TransactionKind::Write);
    if (!AJOBDB::CreateJobTable(*m_connection, m_taskId))
        throw db::DatabaseError(QStringLiteral("Could not create table %1").arg(JobTableName(m_taskId)));
    m_connection->Execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(kStaging));
    m_connection->Execute(
        QStringLiteral("CREATE TEMP TABLE %1 (\"EMAIL\" TEXT COLLATE NOCASE)").arg(kStaging));
    Filler filler(*this);
    if (!fill(filler))
        return std::nullopt;
    filler.Flush();
    // The key compares without regard to case, so of two addresses that differ only in case the second
    // is left out: a member gets the mailing once.
    const qint64 copied = m_connection->Execute(
        QStringLiteral("INSERT OR IGNORE INTO %1 (\"EMAIL\", \"STATUS\", \"RETRY\") SELECT \"EMAIL\", ?, 0 "
                       "FROM temp.%2 ORDER BY \"EMAIL\"")
            .arg(Table(), kStaging),
        {kUndelivered});
    m_connection->Execute(QStringLiteral("DROP TABLE temp.%1").arg(kStaging));
    transaction.Commit();
    return static_cast<int>(copied);
}

void JobDatabase::Filler::Add(const QString& address)
{
    m_pending << address;
    if (m_pending.size() == kStagingBatch)
        Flush();
}

// Many rows to a statement: one statement a row would cost more than the rest of the copy.
void JobDatabase::Filler::Flush()
{
    if (m_pending.isEmpty())
        return;
    QStringList places;
    db::Values values;
    for (const QString& address : m_pending) {
        places << QStringLiteral("(?)");
        values.push_back(address);
    }
    m_job.m_connection->Execute(QStringLiteral("INSERT INTO temp.%1 (\"EMAIL\") VALUES %2")
                                    .arg(kStaging, places.join(QLatin1Char(','))),
                                values);
    m_pending.clear();
}

int JobDatabase::CountRecipients()
{
    return static_cast<int>(
        db::ToNumber(m_connection->QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table()))));
}

int JobDatabase::CountDelivered()
{
    return static_cast<int>(db::ToNumber(m_connection->QueryValue(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"STATUS\" = ?").arg(Table()), {kDelivered})));
}

QStringList JobDatabase::Undelivered(int pass, const QString& after, int limit)
{
    const QString retryTerm = pass > 0 ? QStringLiteral(" AND \"RETRY\" = ?") : QString();
    const QString sql = QStringLiteral("SELECT \"EMAIL\" FROM %1 WHERE \"STATUS\" = ?%2 AND \"EMAIL\" > ? "
                                       "ORDER BY \"EMAIL\" LIMIT ?")
                            .arg(Table(), retryTerm);
    db::Values values{kUndelivered};
    if (pass > 0)
        values.push_back(pass);
    values.push_back(after.isNull() ? QStringLiteral("") : after); // a null text would compare with none
    values.push_back(limit);

    QStringList addresses;
    m_connection->Query(sql, values, [&](const db::Row& row) {
        addresses << db::ToText(row.front());
        return true;
    });
    return addresses;
}

// One statement a change, the same text for every recipient, so that the connection's prepared
// statement serves the whole mailing: the change comes after every send.
void JobDatabase::SetColumn(const QString& address, const char* column, int value)
{
    const qint64 changed = m_connection->Execute(
        QStringLiteral("UPDATE %1 SET \"%2\" = ? WHERE \"EMAIL\" = ?").arg(Table(), QLatin1String(column)),
        {value, address});
    if (changed == 0)
        throw db::DatabaseError(
            QStringLiteral("%1 is no longer in the table %2").arg(address, JobTableName(m_taskId)),
            db::DatabaseError::Cause::StatementRefused);
}

void JobDatabase::MarkDelivered(const QString& address)
{
    SetColumn(address, "STATUS", kDelivered);
}

void JobDatabase::MarkForRetry(const QString& address, int retryPass)
{
    SetColumn(address, "RETRY", retryPass);
}

} // namespace calvetta::service
