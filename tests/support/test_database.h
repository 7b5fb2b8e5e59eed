// Fresh databases for tests, on each back end the system supports: the embedded SQLite file and a real
// PostgreSQL server reached through ODBC, which the tests start themselves on loopback.
#pragma once

#include "platform/database/connection.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace calvetta::testing {

enum class Backend
{
    Embedded,
    Postgres,
};

struct TestDatabase
{
    QString connectString;
    std::unique_ptr<db::Connection> connection;

    // Another connection to the same database, as a second program would have.
    std::unique_ptr<db::Connection> Reconnect() const { return db::Connection::Open(connectString); }
};

// A new, empty database for one test. The PostgreSQL server is started on first use and stopped when the
// test program ends; a server that cannot start fails the test.
TestDatabase MakeTestDatabase(Backend backend);

// Names the back end in parameterised test names: "Embedded", "Postgres".
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

// Names the back end in gtest's messages.
inline void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::Embedded ? "Embedded" : "Postgres");
}

inline const auto kAllBackends = ::testing::Values(Backend::Embedded, Backend::Postgres);

} // namespace calvetta::testing
