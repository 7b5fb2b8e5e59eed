// A real Access file written by the Windows driver, as a Debian package ships it: the sample database of
// Free Pascal's ODBC example (package fp-units-db), a Jet 3 file with one table, FPdev, of developers
// (id a number, UserName and InstEmail texts; eight rows). The tests' own writer makes Jet 4 files of
// texts only; this one shows what a file from the field holds.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace calvetta::testing {

inline constexpr char kShippedAccessFile[] = "/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz";

// Unpacks the file to `path`; fails the test when the package is not installed.
inline void CopyShippedAccessFile(const QString& path)
{
    ASSERT_TRUE(QFile::exists(QLatin1String(kShippedAccessFile))) << "install the Debian package fp-units-db";
    QProcess gunzip;
    gunzip.setStandardOutputFile(path);
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QLatin1String(kShippedAccessFile)});
    ASSERT_TRUE(gunzip.waitForFinished());
    ASSERT_EQ(gunzip.exitCode(), 0);
}

} // namespace calvetta::testing
