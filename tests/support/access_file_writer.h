// Access files for the tests, written here from the file format: a Jet 4 database with one table of
// text columns, as a linked list's outside database may be. Nothing else (no index, no memo, no
// properties) is written, which is all that a reader of the table needs.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::testing {

// Writes the file with the table's rows; a null QString in a row is a NULL field. Throws
// std::runtime_error when the rows need more than the 500 data pages (some 20,000 short rows) that one
// usage map covers.
void WriteAccessFile(const QString& path, const QString& table, const QStringList& columns,
                     const std::vector<QStringList>& rows);

} // namespace calvetta::testing
