// Installing the service for a named account, and units that systemd reads as they were meant: an account
// that cannot reach the data folder is refused with the reason, and a path with blanks, "%" or "$" stays that
// path. What the settings file and the lock file say is the user's to write: removing deletes only the unit
// it placed, and only a process of this installation's program counts as the running service.
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "support/child_process.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

namespace calvetta::service {
namespace {

using testing::TempFolder;

const QString kProgram = QStringLiteral(CALVETTA_SERVICE_PROGRAM);

// Sets an environment variable of this process for the life of the guard.
class Variable
{
public:
    Variable(const char* name, const QString& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        qputenv(name, QFile::encodeName(value));
    }
    ~Variable()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

// systemd-analyze's verdict on a unit file: empty when it accepts it, else what it said. A user unit is
// checked as a user's manager reads it, which needs a runtime folder of its own.
std::optional<QString> Verify(const QString& unit, UnitScope scope = UnitScope::System)
{
    const QString verifier = testing::FindProgram(QStringLiteral("systemd-analyze"));
    if (verifier.isEmpty())
        return QStringLiteral("systemd-analyze is missing: install the package systemd");
    QStringList arguments = {QStringLiteral("verify"), QStringLiteral("--recursive-errors=no"), unit};
    QProcess verify;
    TempFolder runtime;
    if (scope == UnitScope::User) {
        arguments.prepend(QStringLiteral("--user"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.Path());
        verify.setProcessEnvironment(environment);
    }
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(verifier, arguments);
    if (!verify.waitForFinished(60'000) || verify.exitCode() != 0)
        return QString::fromLocal8Bit(verify.readAll());
    return std::nullopt;
}

bool SetMode(const QString& path, QFileDevice::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

constexpr auto kOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                       QFileDevice::ExeOther;

class ServiceControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        // As the programs make it: private to its owner.
        ASSERT_TRUE(MakePrivateFolder(QFileInfo(LocalSettings()).absolutePath()));
        ASSERT_TRUE(
            Profile(LocalSettings()).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), DataFolder()));
    }

    QString Documents() const { return m_folder.Path(QStringLiteral("documents/")); }
    QString LocalSettings() const { return Documents() + QStringLiteral("Brenik Calvetta/local9.brenik"); }
    QString DataFolder() const { return m_folder.Path(QStringLiteral("data/")); }
    QString UnitFile() const { return m_folder.Path(QStringLiteral("units/calvetta.service")); }

    TempFolder m_folder;
    const Variable m_documents{"CALVETTA_DOCUMENTS", Documents()};
    const Variable m_units{kUnitFolderVariable, m_folder.Path(QStringLiteral("units"))};
};

TEST_F(ServiceControlTest, ANamedAccountMustExistAndReachTheDataFolder)
{
    ServiceControl control(LocalSettings(), kProgram);
    if (::geteuid() != 0) {
        const ControlResult refused =
            control.Install(StartType::Automatic, QStringLiteral("nobody"), DataFolder());
        EXPECT_EQ(refused.reason, QStringLiteral("only root can install the service for the account nobody"));
        return;
    }

    EXPECT_EQ(
        control.Install(StartType::Automatic, QStringLiteral("no-such-account-here"), DataFolder()).reason,
        QStringLiteral("The user account name specified in the parameter does not exist."));

    // The temporary folder is private to its owner.
    const QString top = QDir::cleanPath(m_folder.Path());
    EXPECT_EQ(control.Install(StartType::Automatic, QStringLiteral("nobody"), DataFolder()).reason,
              QStringLiteral("the account nobody cannot enter ") + top);
    ASSERT_TRUE(SetMode(top, kOpen));
    ASSERT_TRUE(SetMode(DataFolder(), kOpen));
    EXPECT_EQ(control.Install(StartType::Automatic, QStringLiteral("nobody"), DataFolder()).reason,
              QStringLiteral("the account nobody cannot write in ") + QDir::cleanPath(DataFolder()));
    ASSERT_TRUE(SetMode(DataFolder(), kOpen | QFileDevice::WriteOther));
    EXPECT_EQ(control.Install(StartType::Automatic, QStringLiteral("nobody"), DataFolder()).reason,
              QStringLiteral("the account nobody cannot enter ") + QDir::cleanPath(Documents()));
    ASSERT_TRUE(SetMode(Documents(), kOpen));
    ASSERT_TRUE(SetMode(QFileInfo(LocalSettings()).absolutePath(), kOpen));
    EXPECT_EQ(control.Install(StartType::Automatic, QStringLiteral("nobody"), DataFolder()).reason,
              QStringLiteral("the account nobody cannot read ") + LocalSettings());
    ASSERT_TRUE(
        SetMode(LocalSettings(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    EXPECT_FALSE(QFileInfo::exists(UnitFile()));

    const ControlResult installed =
        control.Install(StartType::Automatic, QStringLiteral("nobody"), DataFolder());
    ASSERT_TRUE(installed.ok()) << installed.reason.toStdString();
    QFile unit(UnitFile());
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(unit.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nUser=nobody\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nWantedBy=multi-user.target\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("assword")));
    EXPECT_EQ(Verify(UnitFile()), std::nullopt);

    const Profile record(LocalSettings());
    EXPECT_EQ(record.ReadString(QStringLiteral("SERVICE"), QStringLiteral("STARTTYPE")),
              QStringLiteral("auto"));
    EXPECT_EQ(record.ReadString(QStringLiteral("SERVICE"), QStringLiteral("ACCOUNT")),
              QStringLiteral("nobody"));
    EXPECT_TRUE(control.Remove().ok());
    EXPECT_FALSE(QFileInfo::exists(UnitFile()));
}

TEST_F(ServiceControlTest, AUnitNamesAProgramPathWithBlanksPercentAndDollarAsItIs)
{
    const auto programIn = [&](const char* folderName) {
        const QString folder = m_folder.Path(QLatin1String(folderName));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(kProgram, folder + QStringLiteral("/tavosvc")));
        return folder + QStringLiteral("/tavosvc");
    };

    const QString program = programIn("Programs 100% $HOME");
    ServiceControl control(LocalSettings(), program);
    ASSERT_TRUE(control.Install(StartType::OnDemand, {}, DataFolder()).ok());
    EXPECT_EQ(Verify(UnitFile()), std::nullopt);

    // Moved away, the program is missing, and systemd says so: the check does look at the path.
    ASSERT_TRUE(QFile::rename(program, program + QStringLiteral(".gone")));
    EXPECT_NE(Verify(UnitFile()), std::nullopt);
    ASSERT_TRUE(control.Remove().ok());

    // systemd takes no quote in a program's path, so installing says so rather than write a unit it refuses.
    const QString quoted = programIn("The \"new\" programs");
    EXPECT_EQ(
        ServiceControl(LocalSettings(), quoted).Install(StartType::OnDemand, {}, DataFolder()).reason,
        QStringLiteral("a unit cannot name the program %1: systemd refuses quotes and backslashes in it")
            .arg(quoted));
    EXPECT_FALSE(QFileInfo::exists(UnitFile()));
}

// Root reads back what a unit says it runs, as whom and for which documents folder: every path that a unit
// can hold comes back as it was written.
TEST(SystemdUnit, AUnitIsReadBackAsItWasWritten)
{
    for (const UnitContents& written :
         {UnitContents{UnitScope::System, QStringLiteral("/opt/Programs 100% $HOME/tavosvc"),
                       QStringLiteral("nobody"), QStringLiteral("/home/a b/\"quoted\" \\ 50% $HOME/")},
          UnitContents{UnitScope::System, QStringLiteral("/usr/bin/tavosvc"), {}, QStringLiteral("/d/")}}) {
        const auto read = ParseUnit(UnitText(written), UnitScope::System);
        ASSERT_TRUE(read.has_value()) << written.documentsFolder.toStdString();
        EXPECT_EQ(read->program, written.program);
        EXPECT_EQ(read->account, written.account);
        EXPECT_EQ(read->documentsFolder, written.documentsFolder);
    }
    EXPECT_EQ(ParseUnit(QStringLiteral("[Service]\nUser=nobody\n"), UnitScope::System), std::nullopt);
}

TEST_F(ServiceControlTest, AUserUnitIsReadByTheUsersOwnManager)
{
    const QString unit = m_folder.Path(QStringLiteral("calvetta.service"));
    QFile file(unit);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(UnitText({UnitScope::User, kProgram, {}, Documents()}).toUtf8());
    file.close();
    EXPECT_EQ(Verify(unit, UnitScope::User), std::nullopt);
}

TEST_F(ServiceControlTest, RemoveDeletesTheUnitItPlacedAndNoFileTheRecordNames)
{
    const QString victim = m_folder.Path(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
    file.close();
    ServiceControl control(LocalSettings(), kProgram);
    ASSERT_TRUE(control.Install(StartType::OnDemand, {}, DataFolder()).ok());
    ASSERT_TRUE(Profile(LocalSettings()).Write(QStringLiteral("SERVICE"), QStringLiteral("UNIT"), victim));

    ASSERT_TRUE(control.Remove().ok());
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_FALSE(QFileInfo::exists(UnitFile()));
    EXPECT_FALSE(control.IsInstalled());
}

// A lock file that names some other program under the service's name: neither running nor signalled. The
// same lock names the service once the control's program is that program, reached through a link too.
TEST_F(ServiceControlTest, OnlyAProcessOfTheControlsOwnProgramIsTheRunningService)
{
    const QString impostor = m_folder.Path(QStringLiteral("tavosvc"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), impostor));
    QProcess sleeper;
    sleeper.start(impostor, {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());

    // The lock as the service writes it, then naming the impostor's process.
    const QString lockPath = DataFolder() + QStringLiteral("tavosvc.lock");
    QByteArray lockText;
    {
        QLockFile lock(lockPath);
        ASSERT_TRUE(lock.tryLock());
        QFile written(lockPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        lockText = written.readAll();
        lock.unlock();
    }
    QList<QByteArray> lines = lockText.split('\n');
    ASSERT_GE(lines.size(), 3);
    lines[0] = QByteArray::number(sleeper.processId());
    lines[1] = "tavosvc";
    QFile planted(lockPath);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(lines.join('\n'));
    planted.close();

    ServiceControl control(LocalSettings(), kProgram);
    EXPECT_EQ(control.RunningProcess(), std::nullopt);
    EXPECT_FALSE(control.Stop());
    EXPECT_FALSE(sleeper.waitForFinished(200)) << "the impostor was signalled";

    const QString link = m_folder.Path(QStringLiteral("linked-tavosvc"));
    ASSERT_TRUE(QFile::link(impostor, link));
    for (const QString& program : {impostor, link})
        EXPECT_EQ(ServiceControl(LocalSettings(), program).RunningProcess(), sleeper.processId())
            << program.toStdString();
    sleeper.kill();
    sleeper.waitForFinished();
}

// A detached start hands the service its marker and documents folder; this process keeps neither, so the
// programs it starts later are no service.
TEST_F(ServiceControlTest, ADetachedStartSetsTheServiceVariablesForTheStartedProgramOnly)
{
    const QString seen = m_folder.Path(QStringLiteral("environment"));
    const QString program = m_folder.Path(QStringLiteral("fake-service"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nenv > '%1.part' && mv '%1.part' '%1'\n").arg(seen).toUtf8());
    script.close();
    ASSERT_TRUE(SetMode(program, kOpen));
    const Variable noMarker("CALVETTA_SERVICE", {});
    qunsetenv("CALVETTA_SERVICE");

    ServiceControl control(LocalSettings(), program);
    ASSERT_TRUE(control.Install(StartType::OnDemand, {}, DataFolder()).ok());
    control.Start();
    for (int waited = 0; !QFileInfo::exists(seen) && waited < 300; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(QFileInfo::exists(seen)) << "the program did not start";
    QFile written(seen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> variables = written.readAll().split('\n');
    EXPECT_TRUE(variables.contains("CALVETTA_SERVICE=detached"));
    EXPECT_TRUE(variables.contains("CALVETTA_DOCUMENTS=" + QFile::encodeName(Documents())));
    EXPECT_FALSE(qEnvironmentVariableIsSet("CALVETTA_SERVICE"));
    EXPECT_TRUE(control.Remove().ok());
}

} // namespace
} // namespace calvetta::service
