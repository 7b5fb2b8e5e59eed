// The path of the helper program that writes rows into a database from a process of its own
// (tests/support/writer/database_writer.cpp says what it writes).
#pragma once

#include <QString>

namespace calvetta::testing {

inline QString DatabaseWriterProgram()
{
    return QStringLiteral(CALVETTA_DATABASE_WRITER);
}

} // namespace calvetta::testing
