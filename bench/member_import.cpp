// How long an import of 100,000 CSV lines takes into an embedded database: the target is 5 s. Then the
// list is exported and the file imported into an empty list of the same fields, which must give the same
// members, values and all.
#include "bench_support.h"
#include "members/csv_table.h"
#include "members/member_transfer.h"
#include "platform/database/connection.h"
#include "storage/member_table.h"

#include <cstdio>
#include <random>

#include <QByteArray>
#include <QTemporaryDir>

namespace {

using calvetta::bench::Clock;
using calvetta::bench::SecondsSince;
using calvetta::bench::Word;
namespace db = calvetta::db;
namespace members = calvetta::members;

constexpr int kLines = 100'000;
constexpr double kTargetSeconds = 5.0;

// Members as a spreadsheet hands them over: mixed case, a name with a comma now and then, a city.
QByteArray MakeFile(std::mt19937& random)
{
    QByteArray file = "EMAIL,First Name,City\r\n";
    for (int i = 0; i < kLines; ++i) {
        const QString first = Word(random, 6) + (i % 10 == 0 ? QStringLiteral(", Jr.") : QString());
        file += members::CsvLine(
            {Word(random, 4) + QString::number(i) + QStringLiteral("@Example.org"), first, Word(random, 8)});
    }
    return file;
}

QList<db::Row> AllMembers(db::Connection& database, const QString& table)
{
    const QString sql =
        QStringLiteral("SELECT TAVO_EMAIL, TAVO_STATUS, TAVO_F0, TAVO_F1 FROM %1 ORDER BY TAVO_EMAIL")
            .arg(database.Quote(table));
    const std::vector<db::Row> rows = database.QueryAll(sql);
    return QList<db::Row>(rows.begin(), rows.end());
}

} // namespace

int main()
{
    QTemporaryDir folder;
    auto database = db::Connection::CreateEmbedded(folder.filePath(QStringLiteral("members.db")));
    calvetta::storage::CListRecord list;
    list.memberTable = QStringLiteral("TAVO_BENCH");
    list.ext.fieldNames = {QStringLiteral("First Name"), QStringLiteral("City")};
    calvetta::storage::Database::CreateTable(*database, list.memberTable);

    std::mt19937 random(7);
    const QByteArray file = MakeFile(random);
    const Clock::time_point start = Clock::now();
    const members::ImportReport imported = members::ImportMembers(*database, list, file);
    const double seconds = SecondsSince(start);
    if (imported.fault != members::ImportFault::None || imported.added != kLines) {
        std::printf("FAILED: the import added %d of %d lines\n", imported.added, kLines);
        return 1;
    }
    std::printf("import:     %d lines in %.2f s (%.0f lines/s)\n", kLines, seconds, kLines / seconds);
    std::printf("ratio:      %.2f of the %.0f s target\n", seconds / kTargetSeconds, kTargetSeconds);

    const QString exported = folder.filePath(QStringLiteral("members.csv"));
    const Clock::time_point exportStart = Clock::now();
    const members::ExportReport written = members::ExportMembers(*database, nullptr, list, exported);
    const double exportSeconds = SecondsSince(exportStart);
    calvetta::storage::CListRecord copy = list;
    copy.memberTable = QStringLiteral("TAVO_COPY");
    calvetta::storage::Database::CreateTable(*database, copy.memberTable);
    const members::ImportReport again = members::ImportMembersFromFile(*database, copy, exported);
    const bool same = written.written && again.fault == members::ImportFault::None &&
                      AllMembers(*database, list.memberTable) == AllMembers(*database, copy.memberTable);
    std::printf("export:     %lld members in %.2f s; imported again: %s\n",
                static_cast<long long>(written.members), exportSeconds,
                same ? "the same members" : "DIFFERENT MEMBERS");
    const bool met = same && seconds <= kTargetSeconds;
    std::printf("%s: %d lines imported within %.0f s\n", met ? "met" : "NOT MET", kLines, kTargetSeconds);
    return met ? 0 : 1;
}
