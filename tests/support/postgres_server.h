// A private PostgreSQL server for one test program: made in a temporary folder on first use, listening on
// loopback only, and stopped with its folder removed when the program ends, however it ends.
#pragma once

#include "platform/database/connection.h"

#include <memory>

#include <QString>

namespace calvetta::testing {

class PostgresServer
{
public:
    // The running server, started on the first call. Throws std::runtime_error with the server's own
    // output when it cannot start.
    static PostgresServer& Instance();

    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A new, empty database; its name.
    QString CreateDatabase();

    // The ODBC connect string of a database on this server, password included.
    QString ConnectString(const QString& database) const;

    // The ODBC connect string with another password, for tests of refused logins.
    QString ConnectString(const QString& database, const QString& password) const;

    // Takes the server away under the running tests, as a failure or an administrator does: "fast" ends
    // every session cleanly, "immediate" as a crash would. Restart brings it back on the same port, where
    // the connections made before stay broken.
    enum class StopMode
    {
        Fast,
        Immediate,
    };
    void Stop(StopMode mode);
    void Restart();

    const QString& password() const { return m_password; }
    int port() const { return m_port; }

private:
    PostgresServer();
    void StartWatchdog();
    void InitialiseCluster();
    void StartServer();
    bool StartOnPort();

    QString m_folder;
    QString m_driver;
    QString m_password;
    int m_port = 0;
    int m_watchdogPipe = -1;
    int m_watchdogPid = -1;
    int m_databases = 0;
    std::unique_ptr<db::Connection> m_admin;
};

} // namespace calvetta::testing
