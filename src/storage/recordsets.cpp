// The fixed tables' recordsets: how each is opened and created.
#include "storage/recordsets.h"

#include <QFile>

namespace calvetta::storage {

namespace {

template <class Record> bool CreateTableOf(db::Connection& connection)
{
    const TableDef<Record>& table = Record::Table();
    return CreateTable(connection, table.name, table.layout, ColumnSpecs(table));
}

} // namespace

bool ALISTDB::CreateTable(db::Connection& connection)
{
    return CreateTableOf<ListRow>(connection);
}

bool AUSERDB::CreateTable(db::Connection& connection)
{
    return CreateTableOf<UserRow>(connection);
}

bool ASTATDB::CreateTable(db::Connection& connection)
{
    return CreateTableOf<StatRow>(connection);
}

bool ATASKS::OpenBySendDate()
{
    // The service takes waiting mailings in the order they fall due.
    m_sort = Sort{QStringLiteral("SEND_DATE"), false};
    return Open();
}

bool ATASKS::CreateTable(db::Connection& connection)
{
    return CreateTableOf<TaskRow>(connection);
}

bool CreateFixedTables(db::Connection& connection)
{
    // Each is tried even when one before it fails, so a half-made database gets what it lacks.
    bool created = ALISTDB::CreateTable(connection);
    created = ATASKS::CreateTable(connection) && created;
    created = AUSERDB::CreateTable(connection) && created;
    created = ASTATDB::CreateTable(connection) && created;
    return created;
}

std::unique_ptr<db::Connection> CreateSystemDatabase(const QString& file)
{
    auto connection = db::Connection::CreateEmbedded(file);
    if (CreateFixedTables(*connection))
        return connection;
    // Closed first, so that the database's own side files are gone before the file itself.
    connection.reset();
    for (const char* ending : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(ending));
    throw db::DatabaseError(QStringLiteral("The tables of the new database %1 cannot be made.").arg(file));
}

} // namespace calvetta::storage
