// The back ends behind db::Connection; only connection.cpp chooses between them.
#pragma once

#include "platform/database/connection.h"

namespace calvetta::db {

enum class OpenMode
{
    Existing, // a missing file is an error
    Create,   // a new, empty file
};

std::unique_ptr<Connection> OpenSqlite(const QString& file, OpenMode mode);
std::unique_ptr<Connection> OpenOdbc(const QString& connectString);

} // namespace calvetta::db
