// Access files are read through the MDBTools driver, which takes "SELECT * FROM [table]" and little
// more: it refuses DSN='' in a connect string, refuses ORDER BY and parameters, and silently finds
// nothing for IS NOT NULL. So a linked table in an Access file is read once, whole, into a private
// embedded database, where the recipient queries, conditions and paging run as on any other source.
#include "platform/database/backends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace calvetta::db {

namespace {

// What the first page of an Access file says it is, from its fifth byte: Jet 3 and 4, or ACE.
constexpr qsizetype kSignatureOffset = 4;
const QByteArray kSignatures[] = {QByteArrayLiteral("Standard Jet DB"), QByteArrayLiteral("Standard ACE DB")};
// The MDBTools driver's library, in its narrow and its wide form, whatever the driver manager calls it.
const QString kDriverLibrary = QStringLiteral("libmdbodbc");

bool IsAccessFile(const QString& file)
{
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray signature = in.read(kSignatureOffset + kSignatures[0].size()).mid(kSignatureOffset);
    return std::find(std::begin(kSignatures), std::end(kSignatures), signature) != std::end(kSignatures);
}

// Such as "MDBTools" or "Microsoft Access Driver (*.mdb, *.accdb)".
bool NamesAccessDriver(const ConnectString& connectString)
{
    const QString driver = connectString.Value(QStringLiteral("DRIVER")).value_or(QString());
    return driver.contains(QLatin1String("access"), Qt::CaseInsensitive) ||
           driver.contains(QLatin1String("mdb"), Qt::CaseInsensitive);
}

void CheckAccessFile(const QString& file)
{
    if (file.isEmpty())
        throw DatabaseError(QStringLiteral("The connect string names no Access file (DBQ)."));
    if (!QFileInfo(file).isFile())
        throw DatabaseError(QStringLiteral("The Access file %1 does not exist.").arg(file));
    if (!IsAccessFile(file))
        throw DatabaseError(QStringLiteral("The file %1 is not an Access file.").arg(file));
}

QString MdbToolsDriver()
{
    const QString driver = OdbcDriverWithLibrary(kDriverLibrary);
    if (driver.isEmpty())
        throw DatabaseError(QStringLiteral("Access files are read through the MDBTools ODBC driver, which is "
                                           "not installed (Debian package odbc-mdbtools)."));
    return driver;
}

// A new file, private to its owner, in the temporary folder.
QString NewCopyFile()
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("calvetta-access-XXXXXX.db")));
    file.setAutoRemove(false);
    if (!file.open())
        throw DatabaseError(QStringLiteral("Cannot make a temporary database in %1: %2")
                                .arg(QDir::tempPath(), file.errorString()));
    return file.fileName();
}

// The copy's columns take each value as the driver gives it, and compare texts without regard to case
// as Access does.
QString CreateStatement(const Connection& copy, const QString& table, const QStringList& columns)
{
    QStringList definitions;
    for (const QString& column : columns)
        definitions << copy.Quote(column) + QLatin1String(" COLLATE NOCASE");
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(copy.Quote(table), definitions.join(QLatin1String(", ")));
}

QString InsertStatement(const Connection& copy, const QString& table, qsizetype columns)
{
    QStringList places;
    for (qsizetype i = 0; i < columns; ++i)
        places << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(copy.Quote(table), places.join(QLatin1Char(',')));
}

} // namespace

bool IsAccessSource(const ConnectString& connectString)
{
    return IsAccessFile(connectString.DatabaseFile()) || NamesAccessDriver(connectString);
}

QString AccessDriverConnectString(const ConnectString& connectString)
{
    const QString file = connectString.DatabaseFile();
    CheckAccessFile(file);
    // The driver's connect string is made here: the one given may carry DSN='', which the driver refuses.
    return QStringLiteral("DRIVER={%1};DBQ=%2").arg(MdbToolsDriver(), file);
}

std::unique_ptr<Connection> CopyAccessTable(const ConnectString& connectString, const QString& table)
{
    const QString file = connectString.DatabaseFile();
    const QString source = AccessDriverConnectString(connectString);
    std::unique_ptr<Connection> copy = OpenSqlite(NewCopyFile(), OpenMode::Temporary);
    try {
        Transaction transaction(*copy, TransactionKind::Write);
        QString insert;
        ReadWholeTable(
            source, table,
            [&](const QStringList& columns) {
                copy->Execute(CreateStatement(*copy, table, columns));
                insert = InsertStatement(*copy, table, columns.size());
            },
            [&](const Row& row) { copy->Execute(insert, row); });
        transaction.Commit();
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("Cannot read the table %1 of the Access file %2: %3")
                                .arg(table, file, error.message()));
    }
    return copy;
}

} // namespace calvetta::db
