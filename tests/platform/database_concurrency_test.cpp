// Several programs write one database at once: real processes, let go together, and not a row lost.
#include "support/database_writer.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <memory>

#include <QProcess>

namespace calvetta::db {
namespace {

using testing::Backend;

constexpr int kRowsPerWriter = 150;
constexpr int kWriterTimeoutMs = 240000;

struct Writers
{
    Backend backend;
    int processes;
};

void PrintTo(const Writers& writers, std::ostream* out)
{
    testing::PrintTo(writers.backend, out);
    *out << " with " << writers.processes << " processes";
}

class ConcurrentWritersTest : public ::testing::TestWithParam<Writers>
{};

TEST_P(ConcurrentWritersTest, LoseNoRow)
{
    const Writers writers = GetParam();
    testing::TestDatabase database = testing::MakeTestDatabase(writers.backend);
    database.connection->Execute(QStringLiteral(
        "CREATE TABLE writes (writer INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (writer, seq))"));

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int writer = 0; writer < writers.processes; ++writer) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->start(testing::DatabaseWriterProgram(),
                       {database.connectString, QString::number(writer), QString::number(kRowsPerWriter)});
        ASSERT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
    }
    // All connected and waiting: let them go at once. QProcess only buffers a write until it is waited
    // for, so each is flushed here, or the writers would run one after another.
    for (auto& process : processes)
        process->write("go\n");
    for (auto& process : processes)
        ASSERT_TRUE(process->waitForBytesWritten());
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(kWriterTimeoutMs));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    const std::vector<Row> counts = database.connection->QueryAll(
        QStringLiteral("SELECT writer, COUNT(*), MAX(seq) FROM writes GROUP BY writer ORDER BY writer"));
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(writers.processes));
    for (int writer = 0; writer < writers.processes; ++writer) {
        const Row& row = counts[static_cast<std::size_t>(writer)];
        EXPECT_EQ(ToNumber(row[0]), writer);
        EXPECT_EQ(ToNumber(row[1]), kRowsPerWriter);
        EXPECT_EQ(ToNumber(row[2]), kRowsPerWriter - 1);
    }
}

std::string WritersName(const ::testing::TestParamInfo<Writers>& info)
{
    return testing::BackendName({info.param.backend, info.index}) + std::to_string(info.param.processes) +
           "Processes";
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentWritersTest,
                         ::testing::Values(Writers{Backend::Embedded, 4}, Writers{Backend::Postgres, 4}),
                         WritersName);

} // namespace
} // namespace calvetta::db
