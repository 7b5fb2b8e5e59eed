// Where the build put the programs and the tools that tests look at; compiled in, so a test program
// runs the same by hand as under ctest.
#pragma once

#include <QString>

namespace calvetta::testing {

inline QString BuiltProgramFolder()
{
    return QStringLiteral(CALVETTA_PROGRAM_FOLDER);
}

inline QString BuiltTextGenerator()
{
    return QStringLiteral(CALVETTA_TEXT_GENERATOR);
}

} // namespace calvetta::testing
