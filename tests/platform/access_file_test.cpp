// A linked table in an Access file, written by the tests' own writer and read through the MDBTools
// driver: the private copy answers the queries that the driver itself refuses or gets wrong, and lives
// no longer than its connection. What cannot be read is said plainly, without the password.
#include "platform/database/connection.h"
#include "support/access_file_writer.h"
#include "support/shipped_access_file.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace calvetta::db {
namespace {

using testing::TempFolder;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr QFileDevice::Permissions kGroupOrOthers =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

// Sets an environment variable for as long as it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QString& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

class AccessFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder.Path(U("linked lists"))));
        ASSERT_TRUE(QDir().mkpath(Temporary()));
        testing::WriteAccessFile(People(), U("People"), {U("Mail"), U("First"), U("City")},
                                 {{U("zoe@example.org"), U("Zoë"), U("Zürich")},
                                  {U("o'brien@example.org"), U("Pat"), U("Cork")},
                                  {QString(), U("Nobody"), U("Oslo")},
                                  {U("ann@example.org"), U("Ann"), U("Paris")}});
    }

    QString People() const { return folder.Path(U("linked lists/people.mdb")); }
    QString Temporary() const { return folder.Path(U("tmp")); }
    QStringList TemporaryFiles() const { return QDir(Temporary()).entryList(QDir::Files); }

    // The text of the error that opening gives, which never holds the password.
    static QString OpenFailure(const QString& connectString, const QString& table)
    {
        try {
            Connection::OpenLinked(connectString, table);
        } catch (const DatabaseError& error) {
            EXPECT_FALSE(error.message().contains(U("s3cret"))) << error.what();
            return error.message();
        }
        ADD_FAILURE() << "opened " << connectString.toStdString();
        return {};
    }

    TempFolder folder;
    ScopedVariable tmpdir{"TMPDIR", Temporary()};
};

TEST_F(AccessFileTest, TheCopyAnswersOrderParametersAndNullTestsWhateverDriverIsNamed)
{
    for (const QString& driver : {U("{SQLite3};DSN=''"), U("{Microsoft Access Driver (*.mdb, *.accdb)}")}) {
        SCOPED_TRACE(driver.toStdString());
        {
            const auto copy =
                Connection::OpenLinked(U("DRIVER=%1;DBQ=%2").arg(driver, People()), U("People"));
            const auto rows =
                copy->QueryAll(U("SELECT `Mail`, `First`, `City` FROM `People` WHERE `Mail` IS NOT "
                                 "NULL AND `City` <> ? ORDER BY `Mail` LIMIT ?"),
                               {U("PARIS"), 10});
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(ToText(rows[0][0]), U("o'brien@example.org"));
            EXPECT_EQ(ToText(rows[1][1]), U("Zoë"));
            EXPECT_EQ(ToText(rows[1][2]), U("Zürich"));
            EXPECT_EQ(ToNumber(copy->QueryValue(U("SELECT COUNT(*) FROM `People`"))), 4);
            EXPECT_EQ(ToText(copy->QueryValue(U("SELECT `First` FROM `People` WHERE `Mail` = ?"),
                                              {U("ANN@example.org")})),
                      U("Ann"));

            // The copy with its log.
            const QStringList files = TemporaryFiles();
            EXPECT_EQ(files.filter(QRegularExpression(U("\\.db$"))).size(), 1)
                << files.join(U(", ")).toStdString();
            for (const QString& file : files)
                EXPECT_EQ(QFile::permissions(QDir(Temporary()).filePath(file)) & kGroupOrOthers, 0)
                    << file.toStdString();
        }
        EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(U(", ")).toStdString();
    }
}

TEST_F(AccessFileTest, WhatCannotBeReadIsSaidWithoutThePassword)
{
    const QString notAccess = folder.Path(U("notes.mdb"));
    testing::WriteBytes(notAccess, "These are notes, not a database.\n");

    const std::pair<QString, QString> cases[] = {
        {U("DRIVER={MDBTools};DBQ=%1;PWD=s3cret").arg(folder.Path(U("linked lists/missing.mdb"))),
         U("does not exist")},
        {U("DRIVER={MDBTools};DBQ=%1;PWD=s3cret").arg(notAccess), U("is not an Access file")},
        {U("DRIVER={MDBTools};DSN='';PWD=s3cret"), U("names no Access file")},
    };
    for (const auto& [connectString, expected] : cases) {
        const QString failure = OpenFailure(connectString, U("People"));
        EXPECT_TRUE(failure.contains(expected)) << failure.toStdString();
    }
    const QString noTable = OpenFailure(U("DRIVER={SQLite3};DBQ=%1;PWD=s3cret").arg(People()), U("Members"));
    EXPECT_TRUE(noTable.contains(
        U("Cannot read the table Members of the Access file %1: There is no table Members").arg(People())))
        << noTable.toStdString();
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

// The driver manager reads where its configuration lies once a process, so a process of its own is
// given a configuration without drivers.
TEST_F(AccessFileTest, AMissingDriverIsNamed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString emptyConfiguration = folder.Path(U("no drivers"));
    ASSERT_TRUE(QDir().mkpath(emptyConfiguration));
    EXPECT_EXIT(
        {
            qputenv("ODBCSYSINI", emptyConfiguration.toUtf8());
            fputs(qPrintable(OpenFailure(U("DRIVER={MDBTools};DBQ=%1").arg(People()), U("People"))), stderr);
            std::exit(TemporaryFiles().isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "read through the MDBTools ODBC driver, which is not installed");
}

// A file from the field holds numbers too, which the driver hands over only at their own width.
TEST(ShippedAccessFile, ItsNumbersAndTextsAreRead)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("Team.MDB"));
    ASSERT_NO_FATAL_FAILURE(testing::CopyShippedAccessFile(path));
    const auto source =
        Connection::OpenLinked(QStringLiteral("DRIVER={MDBTools};DBQ=") + path, QStringLiteral("FPdev"));
    const auto rows = source->QueryAll(QStringLiteral("SELECT * FROM \"FPdev\" ORDER BY \"id\""));
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(ToText(rows[0][0]), QStringLiteral("1"));
    EXPECT_FALSE(ToText(rows[0][1]).isEmpty()) << "a text column";
    EXPECT_EQ(ToText(rows[7][0]), QStringLiteral("8"));
}

} // namespace
} // namespace calvetta::db
