// A second start of the program on the same documents folder asks the first to show its window and ends.
// The second copy is this test program again, run for the one test below that plays the second copy.
#include "support/temp_folder.h"
#include "widgets/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace calvetta::testing {
namespace {

constexpr char kFolderVariable[] = "CALVETTA_SECOND_COPY_FOLDER";

// Run only by the test below, in a process of its own: the exit code says whether it was the first copy.
TEST(SingleInstance, DISABLED_SecondCopy)
{
    widgets::SingleInstance instance(qEnvironmentVariable(kFolderVariable), QStringLiteral("tavo"));
    std::exit(instance.Claim() ? 10 : 20);
}

TEST(SingleInstance, ASecondCopyRaisesTheFirstAndEnds)
{
    TempFolder folder;
    widgets::SingleInstance first(folder.Path(), QStringLiteral("tavo"));
    ASSERT_TRUE(first.Claim());
    QSignalSpy shown(&first, &widgets::SingleInstance::showRequested);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kFolderVariable), folder.Path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(folder.Path());
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SingleInstance.DISABLED_SecondCopy")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30'000));
    EXPECT_EQ(second.exitCode(), 20) << "the second copy found the first: " << second.readAll().toStdString();
    EXPECT_TRUE(shown.count() > 0 || shown.wait(5000)) << "the first copy was asked to show itself";

    // Another documents folder is another installation: its copy runs beside this one.
    TempFolder other;
    widgets::SingleInstance beside(other.Path(), QStringLiteral("tavo"));
    EXPECT_TRUE(beside.Claim());
}

} // namespace
} // namespace calvetta::testing
