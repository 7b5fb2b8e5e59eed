// Members imported from and exported to a CSV file whose first line names the columns: EMAIL and any of
// the list's fields, in any order and letter case.
//
// An import is one transaction: it is stored whole or not at all. A line that cannot be a member is
// passed over and reported with its reason. A new address becomes a subscribed member; an address that
// the list already has keeps its status, so an import never brings back a member who left or whose
// mail came back, and takes the values of the fields that the file names.
//
// An export writes the subscribed members, in address order, with the list's fields.
#pragma once

#include "platform/database/connection.h"
#include "storage/list_record.h"

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace calvetta::members {

// Called now and then with the records or members done so far and their number (0 when not known).
using Progress = std::function<void(qint64 done, qint64 total)>;

enum class SkipReason
{
    BadAddress,  // detail: the value
    Duplicate,   // detail: the address, which an earlier line of the file has
    ColumnCount, // detail: the number of values on the line
    TooLong,     // detail: the heading of the value
};

struct SkippedLine
{
    int line = 0;
    SkipReason reason = SkipReason::BadAddress;
    QString detail;
};

enum class ImportFault
{
    None,
    FileNotRead,
    NotUtf8,          // line: where
    Malformed,        // line: where
    Empty,            // no heading
    NoEmailHeading,   // the heading names no EMAIL column
    UnknownHeading,   // detail: a heading that is no field of the list
    DuplicateHeading, // detail: the heading named twice
    LinkedList,       // the members are kept in another database
    Refused,          // the database refused; detail: its words. Nothing was stored.
};

struct ImportReport
{
    ImportFault fault = ImportFault::None;
    QString detail;
    int line = 0;
    int columns = 0; // named by the heading
    int added = 0;
    int updated = 0;
    std::vector<SkippedLine> skipped;
};

ImportReport ImportMembers(db::Connection& database, const storage::CListRecord& list, const QByteArray& csv,
                           const Progress& progress = {});
ImportReport ImportMembersFromFile(db::Connection& database, const storage::CListRecord& list,
                                   const QString& path, const Progress& progress = {});

struct ExportReport
{
    bool written = false;
    qint64 members = 0;
    QString detail; // why the file was not written
};

// Writes the file in place of any before it, only once it is complete. `outside` is a linked list's own
// database, null for a regular list.
ExportReport ExportMembers(db::Connection& database, db::Connection* outside,
                           const storage::CListRecord& list, const QString& path,
                           const Progress& progress = {});

// The heading of an exported file.
QStringList ExportHeading(const storage::CListRecord& list);

} // namespace calvetta::members
