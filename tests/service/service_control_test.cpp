// Installing the service for a named account, and units that systemd reads as they were meant: an account
// that cannot reach the data folder is refused with the reason, and a path with blanks, "%" or "$" stays that
// path.
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "support/child_process.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

TEST_F(ServiceControlTest, AUserUnitIsReadByTheUsersOwnManager)
{
    const QString unit = m_folder.Path(QStringLiteral("calvetta.service"));
    QFile file(unit);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(UnitText({UnitScope::User, kProgram, {}, Documents()}).toUtf8());
    file.close();
    EXPECT_EQ(Verify(unit, UnitScope::User), std::nullopt);
}

} // namespace
} // namespace calvetta::service
