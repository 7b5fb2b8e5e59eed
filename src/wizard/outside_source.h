// The outside database of a linked list: the connect string of a chosen file or data source, the test
// open, the source's tables, and the columns of a table with a sample value each. Every call opens the
// source anew, so a source changed meanwhile is seen at once.
#pragma once

#include "platform/database/connection.h"
#include "wizard/list_draft.h"

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::wizard {

// "42.0" shows as "42": spreadsheet drivers hand whole numbers over as floating values.
QString StripNumberSuffix(const QString& text);

// The installed driver for files of that kind: a driver whose name holds the file pattern of its
// kind ("*.accdb", "*.xlsx"), or else one that names the file format (the MDBTools driver reads
// Access files). Empty when there is none.
QString FindOdbcDriver(SourceKind kind, const QStringList& installedDrivers);

// What the file pickers show when FileConnectString finds no driver.
inline const QString kNoDriverMessage = QStringLiteral("No valid ODBC driver found.");

// "DRIVER={<driver>};DSN='';DBQ=<path>", the path as chosen, or empty without a driver.
QString FileConnectString(SourceKind kind, const QString& path, const QStringList& installedDrivers);

// A connect string as a driver manager's dialog gives it, without its leading "ODBC;".
QString WithoutOdbcPrefix(const QString& connectString);

// The connect string of a data source the driver manager knows by name.
QString DataSourceConnectString(const QString& dataSourceName);

enum class SourceRefusal
{
    None,
    SpreadsheetNotOpened, // the connect string names a spreadsheet driver
    SourceNotOpened,
};

// Opens the source once to prove it, as the data-source page does before it lets the user on. The
// driver's own words go to `detail`, the password masked.
SourceRefusal TestSource(const QString& connectString, QString* detail = nullptr);

// The tables the user may choose from, in the order of the source's catalog. A spreadsheet lists only
// its sheets and named ranges (names with "$"), system tables included. Throws db::DatabaseError.
QStringList SourceTables(const QString& connectString);

struct SourceColumn
{
    QString name;
    QString sample; // the first row's value, trimmed; empty for an empty table
};

// The table's columns in column order. An Access file is read through its embedded copy. Throws
// db::DatabaseError, also for a table that is not there.
std::vector<SourceColumn> SourceColumns(const QString& connectString, const QString& table);

// The further columns of the columns page: the available ones and the chosen ones, each list sorted
// without regard to case and free of duplicates. Next lets at most fifteen chosen columns through.
class ColumnChoice
{
public:
    static constexpr int kMostChosen = 15;

    explicit ColumnChoice(const QStringList& columns = {});

    void Add(const QStringList& available); // ">": the given available columns
    void AddFirst();                        // ">>": the first fifteen available columns
    void Remove(const QStringList& chosen); // "<"
    void RemoveAll();                       // "<<"
    bool Acceptable() const { return m_chosen.size() <= kMostChosen; }

    const QStringList& available() const { return m_available; }
    const QStringList& chosen() const { return m_chosen; }

private:
    static void Move(const QStringList& names, QStringList& from, QStringList& to, bool onlyNonEmpty);

    QStringList m_available;
    QStringList m_chosen;
};

} // namespace calvetta::wizard
