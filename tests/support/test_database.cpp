#include "support/test_database.h"

#include "platform/database/connect_string.h"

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

} // namespace

TestDatabase MakeTestDatabase(Backend backend)
{
    switch (backend) {
    case Backend::Embedded:
        return MakeEmbedded();
    case Backend::Postgres:
        break;
    }
    throw std::runtime_error("the PostgreSQL test server is not built yet");
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Embedded ? "Embedded" : "Postgres";
}

} // namespace calvetta::testing
