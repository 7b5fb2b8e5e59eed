// Starting other programs: values reach them as arguments, unchanged by any shell.
#include "platform/process.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include <QFileInfo>

namespace calvetta {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::TempFolder;

constexpr auto kPatience = 60s;
const QString kShell = QStringLiteral("/bin/sh");

// Polls for a file that another process writes; fails the test after a long while, not a short one.
QByteArray WaitForFile(const QString& path)
{
    for (auto waited = 0ms; waited < kPatience; waited += 10ms) {
        const QByteArray bytes = ReadBytes(path);
        if (bytes.endsWith('\n'))
            return bytes;
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "nothing came to " << path.toStdString();
    return {};
}

TEST(Process, ArgumentsArriveUnchangedWithoutAShell)
{
    const QStringList arguments{QStringLiteral("two words"), QStringLiteral("$HOME; rm -rf x"),
                                QStringLiteral("'quoted' \"too\""), QString(), QStringLiteral("Grüße")};
    const auto result = RunProgram(QStringLiteral("/usr/bin/printf"),
                                   QStringList{QStringLiteral("[%s]\\n")} + arguments, kPatience);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result->output),
              QStringLiteral("[two words]\n[$HOME; rm -rf x]\n['quoted' \"too\"]\n[]\n[Grüße]\n"));
}

TEST(Process, ReportsExitCodeMergedOutputAndCrash)
{
    const auto exited = RunProgram(
        kShell, {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")}, kPatience);
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->exitCode, 3);
    EXPECT_FALSE(exited->crashed);
    EXPECT_EQ(exited->output, "out\nerr\n");

    const auto crashed =
        RunProgram(kShell, {QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")}, kPatience);
    ASSERT_TRUE(crashed);
    EXPECT_TRUE(crashed->crashed);

    // Input is at its end at once, so a program that reads it does not wait out the time-out.
    const auto reader = RunProgram(QStringLiteral("/bin/cat"), {}, kPatience);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->exitCode, 0);

    EXPECT_EQ(RunProgram(QStringLiteral("/no/such/program"), {}, kPatience), std::nullopt);
}

TEST(Process, AProgramPastItsTimeOutIsKilled)
{
    TempFolder folder;
    const QString pidFile = folder.Path(QStringLiteral("pid"));
    const auto result = RunProgram(
        kShell, {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; exec sleep 600"), pidFile}, 300ms);
    EXPECT_EQ(result, std::nullopt);

    const pid_t pid = WaitForFile(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "the program still runs";
    EXPECT_EQ(errno, ESRCH);
}

TEST(Process, StartDetachedRunsInTheFolderGivenAndIsNotOurChild)
{
    TempFolder folder;
    ASSERT_TRUE(StartDetached(
        kShell, {QStringLiteral("-c"), QStringLiteral("echo \"$PPID $(pwd)\" > started")}, folder.Path()));

    const QList<QByteArray> fields = WaitForFile(folder.Path(QStringLiteral("started"))).trimmed().split(' ');
    ASSERT_EQ(fields.size(), 2);
    EXPECT_NE(fields[0].toInt(), ::getpid());
    EXPECT_EQ(QFileInfo(QString::fromUtf8(fields[1])).canonicalFilePath(),
              QFileInfo(folder.Path()).canonicalFilePath());

    EXPECT_FALSE(StartDetached(QStringLiteral("/no/such/program"), {}));
}

} // namespace
} // namespace calvetta
