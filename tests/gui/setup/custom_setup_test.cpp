// Custom setup through all five pages: a PostgreSQL server tried before it is taken, client mode, a data
// folder whose old database is an Access file, and a service for another account.
#include "gui/setup/setup_wizard.h"
#include "gui/setup/setup_world.h"
#include "platform/profile.h"
#include "storage/stored_connect_string.h"
#include "support/access_file_writer.h"
#include "support/postgres_server.h"
#include "support/qt_print.h"
#include "support/test_database.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace calvetta::testing {
namespace {

using gui::setup::SetupWizard;
using Step = std::function<void(QWizard&)>;

// Custom setup: the data folder typed, then each page's step before its Next (the last one's before
// Finish).
WizardDriver::Pass Custom(const QString& folder, Step onDatabase, const char* startChoice,
                          Step onAccount = {})
{
    return [=](QWizard& wizard) {
        Button(wizard, "customRadio").click();
        Next(wizard);
        Type(wizard, "dataFolderEdit", folder);
        Next(wizard);
        ASSERT_EQ(wizard.currentId(), SetupWizard::DatabasePage);
        if (onDatabase)
            onDatabase(wizard);
        if (wizard.currentId() == SetupWizard::DatabasePage)
            Next(wizard);
        Button(wizard, startChoice).click();
        Next(wizard);
        ASSERT_EQ(wizard.currentId(), SetupWizard::AccountPage);
        if (onAccount)
            onAccount(wizard);
        Finish(wizard);
    };
}

void SetConnectString(QWizard& wizard, const QString& text)
{
    Button(wizard, "customDatabaseRadio").click();
    wizard.findChild<QPlainTextEdit*>(QStringLiteral("connectStringEdit"))->setPlainText(text);
}

TEST(CustomSetup, TakesAPostgresServerOnlyOnceItsConnectStringOpens)
{
    SetupWorld world;
    const TestDatabase server = MakeTestDatabase(Backend::Postgres);
    QString wrong = server.connectString;
    wrong.replace(QRegularExpression(QStringLiteral("PWD=[^;]*")), QStringLiteral("PWD=not-the-password"));
    const QString folder = world.Documents(QStringLiteral("shared lists"));

    const auto database = [&](QWizard& wizard) {
        SetConnectString(wizard, wrong);
        Next(wizard);
        EXPECT_EQ(wizard.currentId(), SetupWizard::DatabasePage) << "the page stays";
        ASSERT_FALSE(world.dialogs.shown.empty());
        EXPECT_EQ(world.dialogs.shown.back().caption,
                  world.state->texts[gui::Text::ConnectTestFailedCaption]);
        EXPECT_FALSE(world.dialogs.shown.back().text.contains(QStringLiteral("not-the-password")));
        SetConnectString(wizard, server.connectString);
    };
    ASSERT_TRUE(world.RunSetup({Custom(folder, database, "startWithProgramRadio")}));

    EXPECT_EQ(world.Local("DATADIR"), folder + QLatin1Char('/')) << "stored with its final slash";
    EXPECT_EQ(storage::ReadDatabaseLink(world.LocalSettings()), server.connectString);
    EXPECT_FALSE(world.Local("DBLINK").contains(PostgresServer::Instance().password())) << "stored scrambled";
    EXPECT_TRUE(server.Reconnect()->TableExists(QStringLiteral("TAVO9_TASKS")));
    EXPECT_EQ(
        Profile(world.LocalSettings()).ReadString(QStringLiteral("SERVICE"), QStringLiteral("STARTTYPE")),
        QStringLiteral("demand"));
}

TEST(CustomSetup, ClientModeRemovesTheServiceInstalledBeforeAndInstallsNone)
{
    SetupWorld world;
    ASSERT_TRUE(world.RunSetup({[](QWizard& wizard) { Finish(wizard); }}));
    ASSERT_TRUE(QFileInfo::exists(world.UnitFile()));
    // The service started by the first setup has taken its data folder before the second one stops it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.Service().RunningProcess().has_value(); }, 20'000));

    const auto account = [](QWizard& wizard) {
        for (const char* choice : {"ownAccountRadio", "otherAccountRadio"}) {
            EXPECT_FALSE(Button(wizard, choice).isChecked()) << choice;
            EXPECT_FALSE(Button(wizard, choice).isEnabled()) << choice;
        }
        EXPECT_FALSE(wizard.findChild<QLineEdit*>(QStringLiteral("accountNameEdit"))->isEnabled());
    };
    ASSERT_TRUE(world.RunSetup({Custom(world.DefaultDataFolder(), {}, "clientModeRadio", account)}));

    EXPECT_EQ(world.Local("CLIENTMODE"), QStringLiteral("1"));
    EXPECT_TRUE(world.state->settings.clientMode);
    EXPECT_FALSE(QFileInfo::exists(world.UnitFile()));
    EXPECT_FALSE(world.Service().IsInstalled());
    EXPECT_FALSE(world.Service().RunningProcess()) << "the earlier service was stopped";
}

TEST(CustomSetup, SettingsThatCannotBeWrittenAreToldAndTheWizardComesAgain)
{
    SetupWorld world;
    // A folder where the data folder's settings file should be: no write to it can succeed, whoever
    // runs the test.
    const QString shared = world.DefaultDataFolder() + QStringLiteral("config9.brenik");
    ASSERT_TRUE(QDir().mkpath(shared));

    EXPECT_FALSE(world.RunSetup({Custom(world.DefaultDataFolder(), {}, "clientModeRadio")}));
    EXPECT_EQ(world.wizardShown, 2) << "shown again after the failure, then cancelled";
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].severity, widgets::Severity::Error);
    EXPECT_EQ(world.dialogs.shown[0].text, world.state->texts.Format(gui::Text::SetupNotSaved, {shared}));
}

TEST(CustomSetup, AnOldDatabaseThatIsAnAccessFileIsRefusedAndLeftAsItIs)
{
    SetupWorld world;
    const QString data = world.DefaultDataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    const QString old = data + QStringLiteral("db9.mdb");
    WriteAccessFile(old, QStringLiteral("TAVO9_LISTS"), {QStringLiteral("LISTID")}, {{QStringLiteral("L1")}});
    const QByteArray before = ReadBytes(old);

    const auto ownDatabase = [](QWizard& wizard) {
        EXPECT_TRUE(Button(wizard, "oldDatabaseRadio").isChecked()) << "the old file is offered";
        Button(wizard, "ownDatabaseRadio").click();
    };
    ASSERT_TRUE(world.RunSetup({[](QWizard& wizard) { Finish(wizard); }, // express takes the offered db9.mdb
                                Custom(data, ownDatabase, "startWithComputerRadio")}));

    EXPECT_EQ(world.wizardShown, 2) << "back to the wizard after the refusal";
    ASSERT_FALSE(world.dialogs.shown.empty());
    EXPECT_EQ(world.dialogs.shown.front().text,
              world.state->texts.Format(gui::Text::AccessFileRefused, {old}));
    EXPECT_EQ(ReadBytes(old), before);
    EXPECT_EQ(world.Local("DBLINK"), db::EmbeddedConnectString(data + QStringLiteral("tavo.accdb")));
}

// "Another account" names one: with the name empty or blank the wizard cannot finish, and the own
// account is installed only when chosen.
TEST(CustomSetup, AnotherAccountWithoutANameCannotFinish)
{
    SetupWorld world;
    const auto account = [](QWizard& wizard) {
        QAbstractButton* finish = wizard.button(QWizard::FinishButton);
        Button(wizard, "otherAccountRadio").click();
        EXPECT_TRUE(finish->isEnabled()) << "the running account is offered";
        for (const QString& name : {QString(), QStringLiteral("  ")}) {
            Type(wizard, "accountNameEdit", name);
            EXPECT_FALSE(finish->isEnabled()) << '"' << name.toStdString() << '"';
        }
        Type(wizard, "accountNameEdit", QStringLiteral("x"));
        EXPECT_TRUE(finish->isEnabled());
        Type(wizard, "accountNameEdit", QString());
        Button(wizard, "ownAccountRadio").click();
        EXPECT_TRUE(finish->isEnabled()) << "the own account needs no name";
    };
    ASSERT_TRUE(world.RunSetup({Custom(world.DefaultDataFolder(), {}, "startWithProgramRadio", account)}));
    EXPECT_EQ(Profile(world.LocalSettings()).ReadString(QStringLiteral("SERVICE"), QStringLiteral("ACCOUNT")),
              QString());
}

// Root installs for another account a system unit that runs as it, once that account can reach the data
// folder and the settings; every user may then start and stop it. The refusal is told in the program's
// language, under the caption that the service installation has in every language.
class AnotherAccount : public ::testing::TestWithParam<Language>
{};

TEST_P(AnotherAccount, GetsASystemUnitAndEveryoneMayStartAndStopIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root installs the service for another account without asking";
    SetupWorld world(GetParam());
    const QString data = world.Documents(QStringLiteral("lists/"));
    const auto asNobody = [&](QWizard& wizard) {
        Button(wizard, "otherAccountRadio").click();
        EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("accountNameEdit"))->text(),
                  QStringLiteral("root"));
        Type(wizard, "accountNameEdit", QStringLiteral("nobody"));
    };
    const auto openTheFolders = [&](QWizard& wizard) {
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::ExeOther;
        const QString documents = QDir::cleanPath(world.Documents());
        for (const QString& folder : {QFileInfo(documents).absolutePath(), documents,
                                      world.Documents(QStringLiteral("Brenik Calvetta"))})
            QFile::setPermissions(folder, open);
        QFile::setPermissions(data, open | QFileDevice::WriteOther);
        QFile::setPermissions(world.LocalSettings(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        asNobody(wizard);
    };
    ASSERT_TRUE(world.RunSetup({Custom(data, {}, "startWithComputerRadio", asNobody),
                                Custom(data, {}, "startWithComputerRadio", openTheFolders)}));

    ASSERT_FALSE(world.dialogs.shown.empty());
    EXPECT_EQ(world.dialogs.shown.front().caption, QStringLiteral("Service Installation"));
    const QString refusal = GetParam() == Language::English
                                ? QStringLiteral("The account nobody cannot enter ")
                                : QStringLiteral("Das Konto nobody kann den Ordner ");
    EXPECT_TRUE(world.dialogs.shown.front().text.startsWith(refusal))
        << world.dialogs.shown.front().text.toStdString();
    const QString unit = QString::fromUtf8(ReadBytes(world.UnitFile()));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nUser=nobody\n"))) << unit.toStdString();
    EXPECT_TRUE(unit.contains(QStringLiteral("\nWantedBy=multi-user.target\n")));
    const QString rule = QString::fromUtf8(ReadBytes(world.PolkitRule()));
    EXPECT_TRUE(rule.contains(QStringLiteral("org.freedesktop.systemd1.manage-units")));
    EXPECT_TRUE(rule.contains(QStringLiteral("\"calvetta.service\"")));
    EXPECT_TRUE(rule.contains(QStringLiteral("verb == \"start\" || verb == \"stop\"")));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AnotherAccount,
                         ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
