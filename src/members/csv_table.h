// The CSV files that members are imported from and exported to: UTF-8 text, one record a line, a
// value in double quotes when it holds the separator, a quote or a line break. A file may begin with a
// byte-order mark, and a spreadsheet that writes semicolons is read as well: its first line decides.
#pragma once

#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvetta::members {

struct CsvRecord
{
    int line = 0; // where the record begins in the file, from 1
    QStringList fields;
};

enum class CsvFault
{
    NotUtf8,   // the bytes are no UTF-8 text
    Malformed, // a quote stands where none may
};

struct CsvError
{
    CsvFault fault;
    int line = 0; // where it was found
};

// The records of the file in order; empty lines are no records.
std::variant<std::vector<CsvRecord>, CsvError> ReadCsv(const QByteArray& bytes);

// One record as a line of the file, CR LF at its end, quoted where it must be.
QByteArray CsvLine(const QStringList& fields);

} // namespace calvetta::members
