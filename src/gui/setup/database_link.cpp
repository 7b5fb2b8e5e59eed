// Linking never creates over an existing file: a database that the setup finds is the administrator's
// data, and creating it anew would lose every list.
#include "gui/setup/database_link.h"

#include "platform/database/backends.h"
#include "platform/database/connect_string.h"
#include "platform/database/connection.h"
#include "storage/recordsets.h"

#include <QFileInfo>

namespace calvetta::gui::setup {

namespace {

QString FileOf(DatabaseKind kind)
{
    return kind == DatabaseKind::Old ? kOldDatabaseFile : kOwnDatabaseFile;
}

// An Access file (recognised by its first bytes, as linked lists recognise one) can be read through
// its driver but never written, so it cannot hold the system's tables.
bool IsAccessFile(const QString& file)
{
    return db::IsAccessSource(db::ConnectString::Parse(db::EmbeddedConnectString(file)));
}

} // namespace

QString FindOdbcDriver(const QString& pattern)
{
    const QString wanted = pattern.trimmed().toLower();
    if (wanted == QLatin1String("*.accdb") || wanted == QLatin1String("*.mdb"))
        return QLatin1String(db::kEmbeddedDriver);
    return {};
}

DatabaseKind KindOf(const QString& connectString)
{
    const QString lower = connectString.toLower();
    if (lower.contains(kOwnDatabaseFile))
        return DatabaseKind::Own;
    if (lower.contains(kOldDatabaseFile))
        return DatabaseKind::Old;
    return DatabaseKind::Custom;
}

QString FileConnectString(DatabaseKind kind, const QString& dataFolder)
{
    return db::EmbeddedConnectString(dataFolder + FileOf(kind));
}

DatabaseKind OfferedKind(const QString& dataFolder)
{
    const bool old = QFileInfo::exists(dataFolder + kOldDatabaseFile);
    const bool own = QFileInfo::exists(dataFolder + kOwnDatabaseFile);
    return old && !own ? DatabaseKind::Old : DatabaseKind::Own;
}

QString TryConnectString(const QString& connectString)
{
    try {
        if (db::Connection::Open(connectString))
            return {};
        return QStringLiteral("no connection");
    } catch (const db::DatabaseError& error) {
        return error.message();
    }
}

DatabaseLink LinkDatabase(const QString& connectString, const QString& dataFolder)
{
    const DatabaseKind kind = KindOf(connectString);
    if (kind == DatabaseKind::Custom)
        return {connectString, {}, {}, false};

    DatabaseLink result;
    result.file = dataFolder + FileOf(kind);
    if (QFileInfo::exists(result.file)) {
        result.accessFile = IsAccessFile(result.file);
    } else {
        try {
            storage::CreateSystemDatabase(result.file);
        } catch (const db::DatabaseError& error) {
            result.refusal = error.message();
        }
    }
    if (!result.accessFile && result.refusal.isEmpty())
        result.link = FileConnectString(kind, dataFolder);
    return result;
}

} // namespace calvetta::gui::setup
