// The database that the setup links the program to: the embedded database file in the data folder, the
// file of an earlier version, or any data source that a connect string names. The system's own files
// are SQLite databases, whatever their names say.
#pragma once

#include <QString>

namespace calvetta::gui::setup {

inline const QString kOwnDatabaseFile = QStringLiteral("tavo.accdb");
inline const QString kOldDatabaseFile = QStringLiteral("db9.mdb");

// The driver for the system's own database files: "*.accdb" and "*.mdb" (any case, blanks around)
// answer the embedded driver; any other pattern answers empty.
QString FindOdbcDriver(const QString& pattern);

// Which of the system's own files a connect string names, judged on its text in any case.
enum class DatabaseKind
{
    Own,    // holds "tavo.accdb"
    Old,    // holds "db9.mdb"
    Custom, // anything else, used as it stands
};
DatabaseKind KindOf(const QString& connectString);

// The connect string of the own or the old database file in the data folder.
QString FileConnectString(DatabaseKind kind, const QString& dataFolder);

// What the database page offers for a data folder: the old file when the folder holds "db9.mdb" but no
// "tavo.accdb", else the own one.
DatabaseKind OfferedKind(const QString& dataFolder);

// Opens a custom connect string once, to see that it works: empty when it did, else the database's
// message (which never holds the password).
QString TryConnectString(const QString& connectString);

struct DatabaseLink
{
    QString link;            // the connect string to store; empty when refused
    QString file;            // the own or old file, for the messages
    QString refusal;         // the database's message when the file could not be made
    bool accessFile = false; // the file is an Access database, which cannot be written here
};

// Links the data folder's own or old database: an existing file is linked as it is (the setup adds only
// the tables it lacks), a missing one is created with the four tables. An Access file is refused. A
// custom connect string is linked as entered.
DatabaseLink LinkDatabase(const QString& connectString, const QString& dataFolder);

} // namespace calvetta::gui::setup
