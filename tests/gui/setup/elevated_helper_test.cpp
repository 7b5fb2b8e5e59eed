// The helper that runs as root through pkexec, run as the program it is: it starts and stops the service
// of the requester's settings, a stop succeeding only when it reached the service, and it refuses a link
// planted in place of the settings file, its lock file or their folder, so that nothing it writes or gives
// back lands elsewhere.
#include "gui/setup/service_installation.h"
#include "gui/setup/setup_world.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "support/qt_print.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace calvetta::testing {
namespace {

using gui::setup::ControlArguments;
using gui::setup::ServiceVerb;

constexpr uid_t kNobody = 65534;

ProcessResult RunTheHelper(const QStringList& arguments)
{
    const auto run = RunProgram(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvcsetup"), arguments,
                                std::chrono::minutes(2));
    return run ? *run : ProcessResult{};
}

uid_t OwnerOf(const QString& path)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_uid : uid_t(-1);
}

TEST(ElevatedHelper, StartsAndStopsTheServiceOfTheSettingsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    SetupWorld world;
    ASSERT_TRUE(world.RunSetup({[](QWizard& wizard) { Finish(wizard); }}));
    const QString documents = world.Documents();
    const auto runs = [&](bool running) {
        return QTest::qWaitFor([&] { return world.Service().RunningProcess().has_value() == running; },
                               30'000);
    };
    ASSERT_TRUE(runs(true)) << "the setup started no service";

    const ProcessResult stopped = RunTheHelper(ControlArguments(ServiceVerb::Stop, documents));
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    ASSERT_TRUE(runs(false)) << "the service did not stop";
    EXPECT_NE(RunTheHelper(ControlArguments(ServiceVerb::Stop, documents)).exitCode, 0)
        << "a stop that reached nothing is no success";

    const ProcessResult started = RunTheHelper(ControlArguments(ServiceVerb::Start, documents));
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_TRUE(runs(true)) << "the service did not start";
}

TEST(ElevatedHelper, RefusesALinkInPlaceOfTheSettingsItsLockFileOrTheirFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    enum class Planted
    {
        Settings,
        LockFile,
        Folder,
    };
    for (const Planted planted : {Planted::Settings, Planted::LockFile, Planted::Folder}) {
        TempFolder folder;
        const QString documents = folder.Path(QStringLiteral("documents/"));
        const QString settingsFolder = documents + QStringLiteral("Brenik Calvetta");
        const QString settings = settingsFolder + QStringLiteral("/local9.brenik");
        // Root's own file, which the requester wants to be given.
        const QString victim = folder.Path(QStringLiteral("victim"));
        WriteBytes(victim, "root's");
        const QString elsewhere = folder.Path(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(elsewhere) && QDir().mkpath(documents));
        switch (planted) {
        case Planted::Settings:
            ASSERT_TRUE(QDir().mkpath(settingsFolder));
            ASSERT_TRUE(QFile::link(victim, settings));
            break;
        case Planted::LockFile:
            ASSERT_TRUE(QDir().mkpath(settingsFolder));
            ASSERT_TRUE(
                Profile(settings).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), elsewhere));
            ASSERT_TRUE(QFile::remove(settingsFolder + QStringLiteral("/.local9.brenik.lock")));
            ASSERT_TRUE(QFile::link(victim, settingsFolder + QStringLiteral("/.local9.brenik.lock")));
            break;
        case Planted::Folder:
            ASSERT_TRUE(Profile(elsewhere + QStringLiteral("/local9.brenik"))
                            .Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), elsewhere));
            ASSERT_TRUE(QFile::link(elsewhere, settingsFolder));
            break;
        }
        // The requester owns what it made, the link included.
        for (const QString& path : {settings, settingsFolder + QStringLiteral("/.local9.brenik.lock"),
                                    elsewhere + QStringLiteral("/local9.brenik"), settingsFolder})
            ::lchown(QFile::encodeName(path).constData(), kNobody, gid_t(-1));

        const EnvironmentVariable requester("PKEXEC_UID", QString::number(kNobody));
        for (const QStringList& arguments : {QStringList{QStringLiteral("remove"), documents},
                                             ControlArguments(ServiceVerb::Stop, documents),
                                             QStringList{QStringLiteral("install"), QStringLiteral("demand"),
                                                         QString(), documents, elsewhere}}) {
            const ProcessResult run = RunTheHelper(arguments);
            EXPECT_NE(run.exitCode, 0) << int(planted) << ' ' << arguments.join(u' ').toStdString();
            EXPECT_TRUE(run.output.contains("is a link")) << run.output.toStdString();
        }
        EXPECT_EQ(OwnerOf(victim), 0u) << int(planted);
        EXPECT_EQ(ReadBytes(victim), "root's") << int(planted);
    }
}

} // namespace
} // namespace calvetta::testing
