#include "support/test_database.h"

#include "platform/database/connect_string.h"
#include "support/postgres_server.h"

#include <QAtomicInt>
#include <QDir>
#include <QTemporaryDir>

namespace calvetta::testing {

namespace {

// Lives until the test program ends, so that every test's files stay readable while it runs.
QTemporaryDir& EmbeddedFolder()
{
    static QTemporaryDir folder;
    return folder;
}

TestDatabase MakeEmbedded()
{
    static QAtomicInt counter;
    const QString file =
        EmbeddedFolder().filePath(QStringLiteral("test%1.accdb").arg(counter.fetchAndAddRelaxed(1)));
    TestDatabase database;
    database.connectString = db::EmbeddedConnectString(file);
    database.connection = db::Connection::CreateEmbedded(file);
    return database;
}

TestDatabase MakePostgres()
{
    PostgresServer& server = PostgresServer::Instance();
    TestDatabase database;
    database.connectString = server.ConnectString(server.CreateDatabase());
    database.connection = db::Connection::Open(database.connectString);
    // Made ready as creating the system's tables makes a new database, so that tests may create tables
    // of their own with the dialect's types.
    for (const QString& statement : database.connection->dialect().PrepareStatements())
        database.connection->Execute(statement);
    return database;
}

} // namespace

TestDatabase MakeTestDatabase(Backend backend)
{
    switch (backend) {
    case Backend::Embedded:
        return MakeEmbedded();
    case Backend::Postgres:
        return MakePostgres();
    }
    throw std::logic_error("no such back end");
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Embedded ? "Embedded" : "Postgres";
}

} // namespace calvetta::testing
