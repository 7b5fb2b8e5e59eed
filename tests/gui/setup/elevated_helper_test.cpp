// The helper that runs as root through pkexec, run as the program it is for the account nobody: it takes
// only checked arguments, writes nothing into the requester's folders, acts only on the unit that root
// placed for the requester's documents folder, and runs and stops the service as the unit's account alone.
// The documents folder is named as the main program names it: where it lies, without a trailing slash.
#include "gui/setup/service_installation.h"
#include "gui/setup/setup_world.h"
#include "platform/process.h"
#include "support/qt_print.h"

#include <chrono>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

namespace calvetta::testing {
namespace {

using gui::setup::ControlArguments;
using gui::setup::ElevatedResult;
using gui::setup::Elevation;
using gui::setup::HelperDocumentsFolder;
using gui::setup::RunElevated;
using gui::setup::ServiceVerb;

constexpr uid_t kNobody = 65534;
const QString kRequester = QString::number(kNobody);

ProcessResult RunTheHelper(const QStringList& arguments)
{
    const auto run = RunProgram(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvcsetup"), arguments,
                                std::chrono::minutes(2));
    return run ? *run : ProcessResult{};
}

QString Text(const QString& verb, const QString& documents)
{
    return verb + u' ' + documents;
}

bool HandTo(const QString& path, uid_t owner)
{
    return ::lchown(QFile::encodeName(path).constData(), owner, gid_t(-1)) == 0;
}

// A temporary folder that the account nobody can pass, with the unit and polkit folders of a test.
class HelperFolders
{
public:
    HelperFolders()
    {
        QFile::setPermissions(m_folder.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ExeOther);
    }
    QString Path(const QString& name) const { return m_folder.Path(name); }
    // A folder of the requester's own.
    QString RequestersFolder(const QString& name) const
    {
        const QString path = Path(name);
        QDir().mkpath(path);
        HandTo(path, kNobody);
        return path;
    }
    QString UnitFile() const { return Path(QStringLiteral("units/calvetta.service")); }
    QString PolkitRule() const { return Path(QStringLiteral("polkit/50-calvetta.rules")); }

private:
    TempFolder m_folder;
    EnvironmentVariable m_units{service::kUnitFolderVariable, m_folder.Path(QStringLiteral("units"))};
    EnvironmentVariable m_polkit{"CALVETTA_POLKIT_FOLDER", m_folder.Path(QStringLiteral("polkit"))};
};

TEST(ElevatedHelper, InstallsOnlyForAnAccountThatIsNotRootAndTheRequestersDocuments)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    HelperFolders folders;
    const QString documents = folders.RequestersFolder(QStringLiteral("documents"));
    const QString install = QStringLiteral("install demand nobody ");
    ASSERT_NE(RunTheHelper(QStringList{QStringLiteral("install"), QStringLiteral("demand"),
                                       QStringLiteral("nobody"), documents})
                  .exitCode,
              0)
        << "ran without a requester";

    const EnvironmentVariable requester("PKEXEC_UID", kRequester);
    const QString rootsFolder = folders.Path(QStringLiteral("roots"));
    ASSERT_TRUE(QDir().mkpath(rootsFolder));
    const QString link = folders.Path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(documents, link) && HandTo(link, kNobody));
    for (const QString& refused :
         {QStringLiteral("install demand  ") + documents, QStringLiteral("install demand root ") + documents,
          QStringLiteral("install demand no-such-account-here ") + documents,
          QStringLiteral("install sometimes nobody ") + documents, install + QStringLiteral("documents/"),
          install + rootsFolder, install + link, install + documents + u'/',
          install + folders.Path(QStringLiteral("./documents")),
          install + folders.Path(QStringLiteral("roots/../documents")),
          Text(QStringLiteral("start"), documents), Text(QStringLiteral("stop"), documents)}) {
        QStringList arguments = refused.split(u' ');
        const ProcessResult run = RunTheHelper(arguments);
        EXPECT_NE(run.exitCode, 0) << refused.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folders.UnitFile())) << refused.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folders.PolkitRule())) << refused.toStdString();
    }
    EXPECT_EQ(RunTheHelper(QStringList{QStringLiteral("remove"), documents}).exitCode, 0)
        << "nothing installed is no failure";

    // The main program's documents folder reached through a link is named by where it lies.
    const EnvironmentVariable linkedDocuments("CALVETTA_DOCUMENTS", link);
    ASSERT_EQ(HelperDocumentsFolder(), documents);
    const ProcessResult installed = RunTheHelper((install + HelperDocumentsFolder()).split(u' '));
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const QString unit = QString::fromUtf8(ReadBytes(folders.UnitFile()));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nUser=nobody\n"))) << unit.toStdString();
    EXPECT_TRUE(unit.contains(QStringLiteral("\"CALVETTA_DOCUMENTS=%1/\"").arg(documents)))
        << unit.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folders.PolkitRule()));
    EXPECT_TRUE(QDir(documents).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "root wrote into the requester's folder";
}

// What the installed unit may say and who placed it: another documents folder's unit, a unit that is no
// longer root's, and units whose program or account root must not run.
TEST(ElevatedHelper, ActsOnlyOnTheUnitThatRootPlacedForTheRequestersDocuments)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    HelperFolders folders;
    const QString documents = folders.RequestersFolder(QStringLiteral("documents"));
    const QString others = folders.RequestersFolder(QStringLiteral("others"));
    const EnvironmentVariable requester("PKEXEC_UID", kRequester);
    ASSERT_EQ(
        RunTheHelper({QStringLiteral("install"), QStringLiteral("auto"), QStringLiteral("nobody"), documents})
            .exitCode,
        0);
    const QByteArray unit = ReadBytes(folders.UnitFile());

    for (const QString& verb : {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("remove")})
        EXPECT_NE(RunTheHelper({verb, others}).exitCode, 0) << verb.toStdString();
    ASSERT_TRUE(HandTo(folders.UnitFile(), kNobody));
    for (const QString& verb : {QStringLiteral("start"), QStringLiteral("remove")})
        EXPECT_NE(RunTheHelper({verb, documents}).exitCode, 0)
            << "a unit of nobody's, " << verb.toStdString();
    ASSERT_TRUE(HandTo(folders.UnitFile(), 0));
    EXPECT_EQ(ReadBytes(folders.UnitFile()), unit);

    // A program in a folder that anyone may write, and a unit that runs as root.
    const QString open = folders.Path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open) && ::chmod(QFile::encodeName(open).constData(), 0777) == 0);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), open + QStringLiteral("/tavosvc")));
    const QByteArray program =
        QFile::encodeName(QFileInfo(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvc")).canonicalFilePath());
    for (const QByteArray& changed : {QByteArray(unit).replace(program, QFile::encodeName(open) + "/tavosvc"),
                                      QByteArray(unit).replace("User=nobody\n", "")}) {
        WriteBytes(folders.UnitFile(), changed);
        EXPECT_NE(RunTheHelper({QStringLiteral("start"), documents}).exitCode, 0) << changed.toStdString();
    }
    WriteBytes(folders.UnitFile(), unit);

    // A process of nobody's on the documents folder that runs another program is no service.
    QProcess impostor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), documents);
    impostor.setProcessEnvironment(environment);
    impostor.start(QStringLiteral("runuser"),
                   {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                    QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(impostor.waitForStarted());
    EXPECT_NE(RunTheHelper({QStringLiteral("stop"), documents}).exitCode, 0);
    EXPECT_FALSE(impostor.waitForFinished(500)) << "the impostor was signalled";
    impostor.kill();
    impostor.waitForFinished();

    EXPECT_EQ(RunTheHelper({QStringLiteral("remove"), documents}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(folders.UnitFile()));
    EXPECT_FALSE(QFileInfo::exists(folders.PolkitRule()));
}

uid_t OwnerOfProcess(qint64 process)
{
    struct stat status
    {};
    return ::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(process)).constData(), &status) == 0
               ? status.st_uid
               : uid_t(-1);
}

// The variables of a process, by name.
QMap<QString, QString> EnvironmentOfProcess(qint64 process)
{
    QMap<QString, QString> variables;
    for (const QByteArray& variable : ReadBytes(QStringLiteral("/proc/%1/environ").arg(process)).split('\0'))
        if (const qsizetype equals = variable.indexOf('='); equals > 0)
            variables.insert(QString::fromLocal8Bit(variable.left(equals)),
                             QString::fromLocal8Bit(variable.mid(equals + 1)));
    return variables;
}

// The setup's folders handed to nobody, as a user's own are: the helper installs the unit for nobody over
// root's own and starts the service as nobody with nothing of pkexec's environment, stops it, starts it
// again, and removes it.
TEST(ElevatedHelper, StartsAndStopsTheServiceAsTheUnitsAccount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    SetupWorld world;
    ASSERT_TRUE(world.RunSetup({[](QWizard& wizard) { Finish(wizard); }}));
    const auto runs = [&](bool running) {
        return QTest::qWaitFor([&] { return world.Service().RunningProcess().has_value() == running; },
                               30'000);
    };
    ASSERT_TRUE(runs(true)) << "the setup started no service";
    ASSERT_TRUE(world.StopService());
    const QString top = QFileInfo(QDir::cleanPath(world.Documents())).absolutePath();
    ASSERT_TRUE(::chmod(QFile::encodeName(top).constData(), 0711) == 0);
    const auto handed = RunProgram(QStringLiteral("chown"),
                                   {QStringLiteral("-R"), QStringLiteral("nobody"), world.Documents()},
                                   std::chrono::minutes(1));
    ASSERT_TRUE(handed && handed->exitCode == 0);
    const EnvironmentVariable requester("PKEXEC_UID", kRequester);
    const EnvironmentVariable pkexecs("CALVETTA_FROM_PKEXEC", QStringLiteral("1"));
    const QString documents = HelperDocumentsFolder();
    const ProcessResult installed = RunTheHelper(
        {QStringLiteral("install"), QStringLiteral("demand"), QStringLiteral("nobody"), documents});
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    ASSERT_TRUE(runs(true)) << "the installation started no service";
    const qint64 service = *world.Service().RunningProcess();
    EXPECT_EQ(OwnerOfProcess(service), kNobody);
    const QMap<QString, QString> variables = EnvironmentOfProcess(service);
    const QMap<QString, QString> expected = {
        {QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin")},
        {QStringLiteral("HOME"), QFile::decodeName(::getpwnam("nobody")->pw_dir)},
        {QStringLiteral("USER"), QStringLiteral("nobody")},
        {QStringLiteral("LOGNAME"), QStringLiteral("nobody")},
        {QStringLiteral("CALVETTA_SERVICE"), QStringLiteral("detached")},
        {QStringLiteral("CALVETTA_DOCUMENTS"), documents + u'/'}};
    for (auto variable = expected.begin(); variable != expected.end(); ++variable)
        EXPECT_EQ(variables.value(variable.key()), variable.value()) << variable.key().toStdString();
    EXPECT_FALSE(variables.contains(QStringLiteral("CALVETTA_FROM_PKEXEC")));
    EXPECT_FALSE(variables.contains(QStringLiteral("PKEXEC_UID")));
    EXPECT_EQ(variables.size(), expected.size()) << QStringList(variables.keys()).join(u' ').toStdString();

    const ProcessResult stopped = RunTheHelper(ControlArguments(ServiceVerb::Stop, documents));
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    ASSERT_TRUE(runs(false)) << "the service did not stop";
    EXPECT_NE(RunTheHelper(ControlArguments(ServiceVerb::Stop, documents)).exitCode, 0)
        << "a stop that reached nothing is no success";

    ASSERT_EQ(RunTheHelper(ControlArguments(ServiceVerb::Start, documents)).exitCode, 0);
    ASSERT_TRUE(runs(true));
    EXPECT_EQ(RunTheHelper({QStringLiteral("remove"), documents}).exitCode, 0);
    EXPECT_TRUE(runs(false)) << "removing left the service running";
    EXPECT_FALSE(QFileInfo::exists(world.UnitFile()));
    EXPECT_FALSE(QFileInfo::exists(world.PolkitRule()));
}

// pkexec answers 127 both for rights that were not given and for a program it cannot run: a helper that is
// missing or cannot be run never reaches it and is reported as such. The stand-in for pkexec refuses.
TEST(ElevatedHelper, AMissingHelperIsReportedAsMissingAndNotAsRefusedRights)
{
    TempFolder folder;
    const QString marker = folder.Path(QStringLiteral("pkexec-called"));
    WriteBytes(folder.Path(QStringLiteral("pkexec")),
               QByteArray("#!/bin/sh\ntouch '") + QFile::encodeName(marker) + "'\nexit 127\n");
    ASSERT_TRUE(::chmod(QFile::encodeName(folder.Path(QStringLiteral("pkexec"))).constData(), 0755) == 0);
    const EnvironmentVariable path("PATH", folder.Path() + u':' + qEnvironmentVariable("PATH"));
    const QString unrunnable = folder.Path(QStringLiteral("unrunnable"));
    WriteBytes(unrunnable, "#!/bin/sh\n");
    const QStringList arguments = ControlArguments(ServiceVerb::Start, folder.Path());

    for (const QString& helper : {folder.Path(QStringLiteral("tavosvcsetup")), unrunnable}) {
        const ElevatedResult result = RunElevated(helper, arguments);
        EXPECT_EQ(result.outcome, Elevation::Failed) << helper.toStdString();
        EXPECT_TRUE(result.reason.contains(helper) && result.reason.contains(QStringLiteral("missing")))
            << result.reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker)) << "pkexec was called for " << helper.toStdString();
    }
    const ElevatedResult refused =
        RunElevated(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvcsetup"), arguments);
    EXPECT_EQ(refused.outcome, Elevation::Refused);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

} // namespace
} // namespace calvetta::testing
