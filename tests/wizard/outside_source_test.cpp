// A linked list's outside source: its tables and columns read from a real embedded database, a real
// PostgreSQL and a real Access file, with names that hold blanks and mixed case.
#include "platform/database/connect_string.h"
#include "platform/database/odbc_catalog.h"
#include "support/access_file_writer.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "wizard/outside_source.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QFile>

namespace calvetta::wizard {
namespace {

using testing::Backend;

const QString kTable = QStringLiteral("Member List");

class OutsideSourceTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        m_database = testing::MakeTestDatabase(GetParam());
        db::Connection& source = *m_database.connection;
        const auto q = [&](const char* name) { return source.Quote(QLatin1String(name)); };
        source.Execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(100), %3 VARCHAR(100), %4 VARCHAR(20))")
                           .arg(source.Quote(kTable), q("E Mail"), q("First Name"), q("Score")));
        source.Execute(
            QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(10))").arg(q("Empty Table"), q("Only Column")));
        // Only an Access file's own catalog tables are left out; this one is the user's.
        source.Execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(10))").arg(q("MSysNotes"), q("Note")));
        source.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(source.Quote(kTable)),
                       {QStringLiteral("ann@example.org"), QStringLiteral(" Ann "), QStringLiteral("42.0")});
    }

    testing::TestDatabase m_database;
};

TEST_P(OutsideSourceTest, ListsTablesAndColumnsByTheirNamesAsTheyStand)
{
    const QStringList tables = SourceTables(m_database.connectString);
    EXPECT_TRUE(tables.contains(kTable)) << (tables.join(u',')).toStdString();
    EXPECT_TRUE(tables.contains(QStringLiteral("Empty Table"))) << (tables.join(u',')).toStdString();
    EXPECT_TRUE(tables.contains(QStringLiteral("MSysNotes"))) << (tables.join(u',')).toStdString();

    const std::vector<SourceColumn> columns = SourceColumns(m_database.connectString, kTable);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].name, QStringLiteral("E Mail"));
    EXPECT_EQ(columns[0].sample, QStringLiteral("ann@example.org"));
    EXPECT_EQ(columns[1].name, QStringLiteral("First Name"));
    EXPECT_EQ(columns[1].sample, QStringLiteral("Ann"));
    EXPECT_EQ(columns[2].sample, QStringLiteral("42"));

    // An empty table still names its columns, without samples.
    const std::vector<SourceColumn> empty =
        SourceColumns(m_database.connectString, QStringLiteral("Empty Table"));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].name, QStringLiteral("Only Column"));
    EXPECT_TRUE(empty[0].sample.isEmpty());

    EXPECT_THROW(SourceColumns(m_database.connectString, QStringLiteral("member list2")), db::DatabaseError);
    EXPECT_EQ(TestSource(m_database.connectString), SourceRefusal::None);
}

INSTANTIATE_TEST_SUITE_P(Backends, OutsideSourceTest, testing::kAllBackends, testing::BackendName);

TEST(OutsideSource, AccessFileIsLinkedThroughTheInstalledDriverAndKeepsItsPathsCase)
{
    const QStringList drivers = db::InstalledOdbcDrivers();
    ASSERT_FALSE(FindOdbcDriver(SourceKind::AccessFile, drivers).isEmpty())
        << (drivers.join(u',')).toStdString();

    testing::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("Members Of Club.mdb"));
    testing::WriteAccessFile(path, QStringLiteral("Club Members"),
                             {QStringLiteral("EMail"), QStringLiteral("Town")},
                             {{QStringLiteral("bob@example.org"), QStringLiteral("Graz")}});
    const QString connect = FileConnectString(SourceKind::AccessFile, path, drivers);
    EXPECT_TRUE(connect.endsWith(QStringLiteral("DBQ=") + path)) << (connect).toStdString();

    EXPECT_EQ(TestSource(connect), SourceRefusal::None);
    EXPECT_EQ(SourceTables(connect), QStringList{QStringLiteral("Club Members")});
    const std::vector<SourceColumn> columns = SourceColumns(connect, QStringLiteral("Club Members"));
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, QStringLiteral("EMail"));
    EXPECT_EQ(columns[1].sample, QStringLiteral("Graz"));
}

TEST(OutsideSource, DataSourceOfTheDriverManagerIsListedAndRead)
{
    // A user data source in an odbc.ini of the test's own, as a user would have set one up.
    testing::TempFolder folder;
    const QString file = folder.Path(QStringLiteral("Club Data.db"));
    {
        auto club = db::Connection::CreateEmbedded(file);
        club->Execute(QStringLiteral("CREATE TABLE `Club Members` (`EMail` TEXT, `Town` TEXT)"));
    }
    const QString ini = folder.Path(QStringLiteral("odbc.ini"));
    QFile out(ini);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("[Club Source]\nDriver=SQLite3\nDatabase=%1\n").arg(file).toUtf8());
    out.close();
    const QByteArray before = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toUtf8());

    std::vector<db::OdbcDataSource> sources = db::OdbcDataSources();
    const auto club = std::find_if(sources.begin(), sources.end(), [](const db::OdbcDataSource& s) {
        return s.name == QStringLiteral("Club Source");
    });
    ASSERT_NE(club, sources.end());
    const QString connect = DataSourceConnectString(club->name);
    EXPECT_EQ(TestSource(connect), SourceRefusal::None);
    EXPECT_EQ(SourceTables(connect), QStringList{QStringLiteral("Club Members")});
    EXPECT_EQ(SourceColumns(connect, QStringLiteral("Club Members")).size(), 2u);

    if (before.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", before);
}

TEST(OutsideSource, SourceThatDoesNotOpenIsRefusedByItsKind)
{
    QString detail;
    EXPECT_EQ(TestSource(QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=x;"
                                        "UID=u;PWD=hush"),
                         &detail),
              SourceRefusal::SourceNotOpened);
    EXPECT_FALSE(detail.contains(QLatin1String("hush"))) << (detail).toStdString();
    EXPECT_EQ(TestSource(QStringLiteral("DRIVER={Excel Driver};DBQ=/nowhere/book.xlsx")),
              SourceRefusal::SpreadsheetNotOpened);
}

TEST(OutsideSource, DriversAndConnectStrings)
{
    const QStringList windows{QStringLiteral("SQL Server"),
                              QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"),
                              QStringLiteral("Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)")};
    EXPECT_EQ(FindOdbcDriver(SourceKind::AccessFile, windows), windows[1]);
    EXPECT_EQ(FindOdbcDriver(SourceKind::ExcelFile, windows), windows[2]);
    const QStringList here{QStringLiteral("PostgreSQL Unicode"), QStringLiteral("MDBTools")};
    EXPECT_EQ(FindOdbcDriver(SourceKind::AccessFile, here), QStringLiteral("MDBTools"));
    EXPECT_TRUE(FileConnectString(SourceKind::ExcelFile, QStringLiteral("/a/B.xls"), here).isEmpty());
    EXPECT_EQ(FileConnectString(SourceKind::AccessFile, QStringLiteral("/Data/Club.MDB"), here),
              QStringLiteral("DRIVER={MDBTools};DSN='';DBQ=/Data/Club.MDB"));
    // A file name cannot add a key to the connect string.
    EXPECT_EQ(FileConnectString(SourceKind::AccessFile, QStringLiteral("/Data/a;PWD=x}.mdb"), here),
              QStringLiteral("DRIVER={MDBTools};DSN='';DBQ={/Data/a;PWD=x}}.mdb}"));

    EXPECT_EQ(WithoutOdbcPrefix(QStringLiteral("ODBC;DSN=club")), QStringLiteral("DSN=club"));
    EXPECT_EQ(WithoutOdbcPrefix(QStringLiteral("DSN=club")), QStringLiteral("DSN=club"));
}

TEST(OutsideSource, WholeNumbersLoseTheirPointZero)
{
    const std::pair<const char*, const char*> cases[] = {
        {"42.0", "42"},     {"0.0", "0"},     {".0", ".0"}, {"4.20", "4.20"},
        {"abc.0", "abc.0"}, {"-1.0", "-1.0"}, {"", ""}};
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(StripNumberSuffix(QLatin1String(shown)), QLatin1String(expected)) << shown;
}

TEST(ColumnChoice, MovesWholeNamesAndLetsNextThroughUpToFifteen)
{
    QStringList columns;
    for (int i = 1; i <= 20; ++i)
        columns << QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
    ColumnChoice choice(columns);
    choice.AddFirst();
    EXPECT_EQ(choice.chosen(), columns.mid(0, 15));
    EXPECT_EQ(choice.available(), columns.mid(15));
    EXPECT_TRUE(choice.Acceptable());
    choice.Add({QStringLiteral("C16")});
    EXPECT_FALSE(choice.Acceptable());
    choice.RemoveAll();
    EXPECT_TRUE(choice.chosen().isEmpty());
    EXPECT_EQ(choice.available(), columns);

    ColumnChoice names({QStringLiteral("Name2"), QStringLiteral("Name"), QStringLiteral("name")});
    EXPECT_EQ(names.available(), (QStringList{QStringLiteral("Name"), QStringLiteral("Name2")}));
    names.Add({QStringLiteral("Name")});
    EXPECT_EQ(names.available(), QStringList{QStringLiteral("Name2")});
    names.Remove({QStringLiteral("Name")});
    EXPECT_EQ(names.available().size(), 2);
    EXPECT_TRUE(names.chosen().isEmpty());
}

} // namespace
} // namespace calvetta::wizard
