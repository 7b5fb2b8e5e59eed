// Any other database, through unixODBC's narrow UTF-8 interface.
#include "platform/database/backends.h"
#include "platform/database/connect_string.h"

namespace calvetta::db {

std::unique_ptr<Connection> OpenOdbc(const QString& connectString)
{
    throw DatabaseError(QStringLiteral("ODBC is not ready yet: %1").arg(MaskPassword(connectString)));
}

} // namespace calvetta::db
