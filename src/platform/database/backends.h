// The back ends behind db::Connection; only connection.cpp chooses between them.
#pragma once

#include "platform/database/connect_string.h"
#include "platform/database/connection.h"

#include <functional>

namespace calvetta::db {

enum class OpenMode
{
    Existing,  // a missing file is an error
    Create,    // a new, empty file
    Temporary, // an existing file, removed with the connection
};

std::unique_ptr<Connection> OpenSqlite(const QString& file, OpenMode mode);
std::unique_ptr<Connection> OpenOdbc(const QString& connectString);

// Reads a table of an ODBC data source whole with "SELECT * FROM <table>", which is all that some
// drivers take: its column names first, then every row. Throws DatabaseError, also for a missing table.
void ReadWholeTable(const QString& connectString, const QString& table,
                    const std::function<void(const QStringList&)>& onColumns,
                    const std::function<void(const Row&)>& onRow);

// The name under which the driver manager knows the driver whose library file name begins with
// `library`, or empty when none is installed.
QString OdbcDriverWithLibrary(const QString& library);

// True for a connect string whose DBQ is an Access file (by its first bytes), or that names a driver of
// Access files: its table is then read through the copy below.
bool IsAccessSource(const ConnectString& connectString);

// The connect string under which the installed Access driver reads the file in the connect string's
// DBQ. Throws DatabaseError for a missing file, a file that is not an Access file, or a missing driver.
QString AccessDriverConnectString(const ConnectString& connectString);

// A private embedded copy of the table of the Access file in the connect string's DBQ, removed with the
// connection. Throws DatabaseError for a missing file, a file that is not an Access file, a missing
// table, or a missing driver.
std::unique_ptr<Connection> CopyAccessTable(const ConnectString& connectString, const QString& table);

} // namespace calvetta::db
