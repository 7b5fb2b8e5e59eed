// Reading CSV files and importing members from them on each database: what a spreadsheet writes is
// read as it meant it, a line that cannot be a member is passed over with its reason, members who left
// stay gone, an import that fails half-way stores nothing, and an export imports back to the same
// members.
#include "members/csv_table.h"
#include "members/member_transfer.h"
#include "members_world.h"

namespace calvetta::members {
namespace {

using namespace Qt::Literals::StringLiterals;

using testing::Member;
using testing::MembersWorld;

QByteArray Utf8(const char* text)
{
    return QByteArray(text);
}

TEST(CsvTable, ReadsRecordsAsSpreadsheetsWriteThem)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<std::pair<int, QStringList>> records; // line and fields
    } cases[] = {
        {"plain with CR LF",
         "EMAIL,First\r\na@b.org,Ann\r\n",
         {{1, {u"EMAIL"_s, u"First"_s}}, {2, {u"a@b.org"_s, u"Ann"_s}}}},
        {"mark and no final line end",
         "\xEF\xBB\xBF"
         "EMAIL\na@b.org",
         {{1, {u"EMAIL"_s}}, {2, {u"a@b.org"_s}}}},
        {"quotes, separator and doubled quote",
         "\"a,b\",\"say \"\"hi\"\"\"\n",
         {{1, {u"a,b"_s, u"say \"hi\""_s}}}},
        {"line break inside a value keeps the line numbers true",
         "EMAIL,City\n\"x@y.org\",\"North\nSouth\"\nz@y.org,Bern\n",
         {{1, {u"EMAIL"_s, u"City"_s}},
          {2, {u"x@y.org"_s, u"North\nSouth"_s}},
          {4, {u"z@y.org"_s, u"Bern"_s}}}},
        {"empty lines are no records", "EMAIL\n\n\na@b.org\n", {{1, {u"EMAIL"_s}}, {4, {u"a@b.org"_s}}}},
        {"semicolons when the first line has them",
         "EMAIL;City\na@b.org;Zürich, Altstadt\n",
         {{1, {u"EMAIL"_s, u"City"_s}}, {2, {u"a@b.org"_s, u"Zürich, Altstadt"_s}}}},
        {"empty values", "a,,\n", {{1, {u"a"_s, u""_s, u""_s}}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto read = ReadCsv(each.bytes);
        ASSERT_EQ(read.index(), 0u);
        const auto& records = std::get<0>(read);
        ASSERT_EQ(records.size(), each.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].line, each.records[i].first);
            EXPECT_EQ(records[i].fields, each.records[i].second);
        }
    }
}

TEST(CsvTable, RefusesWhatIsNoCsvTextWithItsLine)
{
    const std::tuple<const char*, QByteArray, CsvFault, int> cases[] = {
        {"Latin-1 bytes", "EMAIL\na@b.org\nZ\xFCrich\n", CsvFault::NotUtf8, 3},
        {"quote inside an unquoted value", "EMAIL\nab\"c\n", CsvFault::Malformed, 2},
        {"quote never closed", "EMAIL\n\"abc\n", CsvFault::Malformed, 2},
    };
    for (const auto& [name, bytes, fault, line] : cases) {
        SCOPED_TRACE(name);
        const auto read = ReadCsv(bytes);
        ASSERT_EQ(read.index(), 1u);
        EXPECT_EQ(std::get<1>(read).fault, fault);
        EXPECT_EQ(std::get<1>(read).line, line);
    }
}

TEST(CsvTable, WrittenLinesReadBackUnchanged)
{
    const QStringList fields{u"plain"_s,    u"a,b"_s,        u"say \"hi\""_s, u"two\r\nlines"_s,
                             u" padded "_s, u"semi;colon"_s, u""_s,           u"Größe"_s};
    const auto read = ReadCsv(CsvLine(fields) + CsvLine({u"x"_s}));
    ASSERT_EQ(read.index(), 0u);
    ASSERT_EQ(std::get<0>(read).size(), 2u);
    EXPECT_EQ(std::get<0>(read)[0].fields, fields);
    EXPECT_EQ(std::get<0>(read)[1].line, 3);
}

class ImportTest : public ::testing::TestWithParam<testing::Backend>
{
protected:
    ImportReport Import(const QByteArray& csv) { return ImportMembers(world.database(), world.regular, csv); }

    MembersWorld world{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Backends, ImportTest, testing::kAllBackends, testing::BackendName);

TEST_P(ImportTest, PassesOverLinesThatCannotBeMembersAndSaysWhy)
{
    const ImportReport report = Import(Utf8("email,City,First\n"
                                            "Ann@Example.org,Bern,Ann\n"
                                            "not an address,Bern,X\n"
                                            "bea@example.org,Oslo\n"
                                            "ann@example.org,Rom,Again\n"
                                            "\"Cy <cy@example.org>\",Rom,Cy\n"
                                            "dan@example.org,Rom,Dan,extra\n"
                                            "eve@example.org,Rom,") +
                                       QByteArray(251, 'x') +
                                       "\n"
                                       " fay@example.org ,  Rom , Fay \n"
                                       "\"x@example.org,y@example.org\",Rom,X\n"
                                       "z@@example.org,Rom,Z\n");
    ASSERT_EQ(report.fault, ImportFault::None) << report.detail.toStdString();
    EXPECT_EQ(report.added, 2);
    EXPECT_EQ(report.updated, 0);
    const std::vector<std::tuple<int, SkipReason, QString>> expected = {
        {3, SkipReason::BadAddress, u"not an address"_s},
        {4, SkipReason::ColumnCount, u"2"_s},
        {5, SkipReason::Duplicate, u"ann@example.org"_s},
        {6, SkipReason::BadAddress, u"Cy <cy@example.org>"_s},
        {7, SkipReason::ColumnCount, u"4"_s},
        {8, SkipReason::TooLong, u"First"_s},
        {10, SkipReason::BadAddress, u"x@example.org,y@example.org"_s},
        {11, SkipReason::BadAddress, u"z@@example.org"_s},
    };
    ASSERT_EQ(report.skipped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.skipped[i].line, std::get<0>(expected[i]));
        EXPECT_EQ(report.skipped[i].reason, std::get<1>(expected[i]));
        EXPECT_EQ(report.skipped[i].detail, std::get<2>(expected[i]));
    }
    // Stored lower-cased and trimmed, as the service stores an address; values by their heading.
    EXPECT_EQ(world.Members(),
              (QStringList{u"ann@example.org 0 Ann Bern"_s, u"fay@example.org 0 Fay Rom"_s}));
}

TEST_P(ImportTest, AHeadingThatCannotBeReadStoresNothing)
{
    const std::tuple<const char*, QByteArray, ImportFault, QString> cases[] = {
        {"no EMAIL column", "First,City\nAnn,Bern\n", ImportFault::NoEmailHeading, {}},
        {"a column that is no field", "EMAIL,Country\na@b.org,CH\n", ImportFault::UnknownHeading,
         u"Country"_s},
        {"a column named twice", "EMAIL,City,city\na@b.org,A,B\n", ImportFault::DuplicateHeading, u"city"_s},
        {"an empty file", "", ImportFault::Empty, {}},
        {"no UTF-8", "EMAIL\n\xE9@b.org\n", ImportFault::NotUtf8, {}},
    };
    for (const auto& [name, csv, fault, detail] : cases) {
        SCOPED_TRACE(name);
        const ImportReport report = Import(csv);
        EXPECT_EQ(report.fault, fault);
        EXPECT_EQ(report.detail, detail);
    }
    EXPECT_TRUE(world.Members().isEmpty());
}

TEST_P(ImportTest, MembersTheListHasKeepTheirStatusAndTakeTheFileValues)
{
    world.AddMembers({{u"ann@example.org"_s, u"Ann"_s, u"Bern"_s},
                      {u"bea@example.org"_s, u"Bea"_s, u"Oslo"_s, storage::MemberStatus::Removed},
                      {u"cy@example.org"_s, u"Cy"_s, u"Rom"_s, storage::MemberStatus::Returned}});
    const ImportReport report = Import("EMAIL,City\nANN@example.org,Genf\nbea@example.org,Wien\n"
                                       "cy@example.org,Paris\nnew@example.org,Lyon\n");
    ASSERT_EQ(report.fault, ImportFault::None) << report.detail.toStdString();
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(report.updated, 3);
    // A field that the file does not name keeps its value; nobody who left or bounced is back.
    EXPECT_EQ(world.Members(), (QStringList{u"ann@example.org 0 Ann Genf"_s, u"bea@example.org 1 Bea Wien"_s,
                                            u"cy@example.org 2 Cy Paris"_s, u"new@example.org 0  Lyon"_s}));
}

TEST_P(ImportTest, AFailureHalfWayStoresNothingOfTheFile)
{
    world.AddMembers({{u"ann@example.org"_s, u"Ann"_s, u"Bern"_s}});
    // The database refuses one row in the middle of the file, as a full disk or a broken link would.
    if (world.database().dialect().name() == u"PostgreSQL"_s)
        world.database().Execute(QStringLiteral("ALTER TABLE \"TAVO_L1\" ADD CONSTRAINT no_boom "
                                                "CHECK (\"TAVO_EMAIL\" <> 'boom@example.org')"));
    else
        world.database().Execute(
            QStringLiteral("CREATE TRIGGER no_boom BEFORE INSERT ON TAVO_L1 WHEN "
                           "NEW.TAVO_EMAIL = 'boom@example.org' BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END"));
    const ImportReport report = Import(
        "EMAIL,City\nann@example.org,Genf\nfirst@example.org,A\nboom@example.org,B\nlast@example.org,C\n");
    EXPECT_EQ(report.fault, ImportFault::Refused);
    EXPECT_FALSE(report.detail.isEmpty());
    EXPECT_EQ(report.added, 0);
    EXPECT_EQ(world.Members(), QStringList{u"ann@example.org 0 Ann Bern"_s});
}

TEST_P(ImportTest, AnExportImportsBackToTheSameMembers)
{
    world.AddMembers({{u"ann@example.org"_s, u"Ann \"the Fan\""_s, u"Bern, Altstadt"_s},
                      {u"bea@example.org"_s, u"Bea"_s, u"Zürich\nNord"_s},
                      {u"cy@example.org"_s, u""_s, u" spaced "_s},
                      {u"gone@example.org"_s, u"Gone"_s, u"X"_s, storage::MemberStatus::Removed}});
    const QString file = world.File(QStringLiteral("members.csv"));
    const ExportReport exported = ExportMembers(world.database(), nullptr, world.regular, file);
    ASSERT_TRUE(exported.written) << exported.detail.toStdString();
    EXPECT_EQ(exported.members, 3); // the subscribed members only
    EXPECT_TRUE(testing::ReadBytes(file).startsWith("\xEF\xBB\xBF"
                                                    "EMAIL,First,City\r\n"));

    // Into an empty list of the same fields: the same members, values and all.
    storage::CListRecord copy = world.regular;
    copy.memberTable = QStringLiteral("TAVO_COPY");
    ASSERT_TRUE(storage::Database::CreateTable(world.database(), copy.memberTable));
    const ImportReport imported = ImportMembersFromFile(world.database(), copy, file);
    ASSERT_EQ(imported.fault, ImportFault::None) << imported.detail.toStdString();
    EXPECT_TRUE(imported.skipped.empty());
    QStringList subscribed = world.Members();
    subscribed.removeAll(QStringLiteral("gone@example.org 1 Gone X"));
    EXPECT_EQ(world.Members(copy.memberTable), subscribed);
}

TEST_P(ImportTest, ALinkedListIsNeverImportedInto)
{
    world.AddLinkedList({{u"a@example.org"_s, u"A"_s}});
    EXPECT_EQ(ImportMembers(world.database(), world.linked, "EMAIL\nb@example.org\n").fault,
              ImportFault::LinkedList);
    EXPECT_TRUE(world.Members(testing::kLinkedTable).isEmpty());
}

} // namespace
} // namespace calvetta::members
