// The service program itself, run as administrators run it: its switches and texts, the console that starts
// the service on a data folder and ends it on a key or a signal, a second service refused, and the unit that
// installing writes, with starting and stopping where no systemd runs.
#include "service_program.h"
#include "support/child_process.h"

#include <QFile>

namespace calvetta::service {
namespace {

QString Help()
{
    return QStringLiteral("\n  ==========================================================\n"
                          "  Calvetta Service\n"
                          "  ==========================================================\n\n"
                          "  tavosvc -install      to install the service\n"
                          "  tavosvc -uninstall    to remove the service\n"
                          "  tavosvc -start        to start the service\n"
                          "  tavosvc -stop         to stop the service\n"
                          "  tavosvc -console      to run as a console app\n"
                          "  tavosvc -?            this help\n");
}

TEST_F(ServiceProgramTest, TheHelpSwitchesPrintTheUsageAndAnythingElseAsksForTheServiceManager)
{
    for (const char* help : {"-?", "/?", "-help", "/HELP", "-h", "-H"}) {
        const Outcome outcome = Run({QLatin1String(help), QStringLiteral("-console")});
        EXPECT_EQ(outcome.exitCode, 0) << help;
        EXPECT_EQ(outcome.output, Help()) << help;
    }

    // Not started by a service manager, the service says how the program is used instead.
    QString notAService = QStringLiteral("\nStartServiceCtrlDispatcher being called.\n"
                                         "This may take several seconds.  Please wait.\n"
                                         "StartServiceCtrlDispatcher failed.\n") +
                          Help() + QStringLiteral("\n");
    notAService.replace(QStringLiteral("Calvetta Service\n"), QStringLiteral("Calvetta Service\n\n"));
    for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("install")},
                                         QStringList{QStringLiteral("-bogus"), QStringLiteral("-console")}}) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(outcome.output, notAService) << arguments.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(UnitFile()));
}

TEST_F(ServiceProgramTest, TheConsoleRunsTheServiceUntilTheStopControlAndRefusesASecondOne)
{
    auto service = Start({QStringLiteral("-CONSOLE")});
    service->closeWriteChannel(); // no keys: the console waits for a signal
    ASSERT_TRUE(WaitForPrompt(*service));

    EXPECT_EQ(CommandFile().ReadServiceStatus(QStringLiteral("(none)")), QStringLiteral("0"));
    EXPECT_EQ(CommandFile().ReadVersion({}), QStringLiteral("Calvetta 13.5.0"));
    EXPECT_EQ(Control().RunningProcess(), service->processId());

    const Outcome second = Run({QStringLiteral("/console")});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.output.contains(QStringLiteral("Another service is running on the data directory ") +
                                       DataFolder()))
        << second.output.toStdString();
    EXPECT_EQ(CommandFile().ReadServiceStatus(QStringLiteral("(none)")), QStringLiteral("0"));

    // The main program's command reaches the running service, whose pass (with no lists to visit yet) ends
    // with its refresh request.
    ASSERT_TRUE(CommandFile().WriteServiceCommand(storage::ServiceCommand::Synchronize));
    EXPECT_TRUE(WaitUntil([&] { return CommandFile().TakeGuiCommand() == storage::GuiCommand::RefreshAll; }));

    ::kill(static_cast<pid_t>(service->processId()), SIGUSR1);
    const Outcome stopped = Finish(*service);
    EXPECT_EQ(stopped.exitCode, 0);
    EXPECT_TRUE(stopped.output.endsWith(QStringLiteral("Application requested to shutdown.\n")))
        << stopped.output.toStdString();
    EXPECT_EQ(Control().RunningProcess(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + QStringLiteral("tavosvc.lock")));
}

TEST_F(ServiceProgramTest, TheConsoleEndsOnTheLowerCaseXOrASignal)
{
    struct Ending
    {
        const char* name;
        QByteArray keys;
        int signal; // 0: none
        int prompts;
    };
    const Ending endings[] = {
        {"keys", "Xa x", 0, 4},
        {"SIGTERM", {}, SIGTERM, 1},
        {"SIGINT", {}, SIGINT, 1},
    };
    for (const Ending& ending : endings) {
        auto service = Start({QStringLiteral("-console")});
        if (!ending.keys.isEmpty())
            service->write(ending.keys);
        else {
            ASSERT_TRUE(WaitForPrompt(*service));
            ::kill(static_cast<pid_t>(service->processId()), ending.signal);
        }
        const Outcome outcome = Finish(*service);
        EXPECT_EQ(outcome.exitCode, 0) << ending.name;
        EXPECT_EQ(outcome.output.count(QStringLiteral("Press 'x' (lower case) to close application\n")),
                  ending.prompts)
            << ending.name << ": " << outcome.output.toStdString();
        EXPECT_EQ(outcome.output.count(QStringLiteral("Application requested to run as a console app\n")), 1);
        EXPECT_TRUE(outcome.output.endsWith(QStringLiteral("Application requested to shutdown.\n")))
            << ending.name;
    }
}

TEST_F(ServiceProgramTest, WithoutADataFolderTheConsoleSaysSoAndEnds)
{
    SetDataFolder({});
    const Outcome outcome = Run({QStringLiteral("-console")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(
        outcome.output,
        QStringLiteral("No data directory is set in %1.  The service cannot run.\n").arg(LocalSettings()));
}

TEST_F(ServiceProgramTest, InstallingWritesAUnitThatSystemdAcceptsAndRemovingDeletesIt)
{
    const QString verifier = testing::FindProgram(QStringLiteral("systemd-analyze"));
    ASSERT_FALSE(verifier.isEmpty()) << "systemd-analyze is missing: install the package systemd";

    EXPECT_EQ(Run({QStringLiteral("-install")}).output, QStringLiteral("Calvetta installed.\n"));
    QFile unit(UnitFile());
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(unit.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"%1\"\n").arg(kProgram))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"CALVETTA_DOCUMENTS=%1\"").arg(Documents())))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("User=")));

    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(verifier, {QStringLiteral("verify"), QStringLiteral("--recursive-errors=no"), UnitFile()});
    ASSERT_TRUE(verify.waitForFinished(kPatienceMs));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();

    const Profile record(LocalSettings());
    EXPECT_EQ(record.ReadString(QStringLiteral("SERVICE"), QStringLiteral("STARTTYPE")),
              QStringLiteral("demand"));
    EXPECT_EQ(Run({QStringLiteral("-install")}).output,
              QStringLiteral("CreateService failed - The specified service already exists.\n"));

    EXPECT_EQ(Run({QStringLiteral("-uninstall")}).output, QStringLiteral("Calvetta removed.\n"));
    EXPECT_FALSE(QFileInfo::exists(UnitFile()));
    EXPECT_EQ(record.SectionKeys(QStringLiteral("SERVICE")), std::nullopt);
    EXPECT_EQ(Run({QStringLiteral("-uninstall")}).output,
              QStringLiteral(
                  "OpenService failed - The specified service does not exist as an installed service.\n"));
}

TEST_F(ServiceProgramTest, WithoutSystemdStartRunsTheServiceDetachedAndStopAndUninstallEndIt)
{
    // Not installed: nothing starts.
    EXPECT_EQ(Run({QStringLiteral("-start")}).output, QString());
    EXPECT_EQ(Control().RunningProcess(), std::nullopt);

    ASSERT_EQ(Run({QStringLiteral("-install")}).output, QStringLiteral("Calvetta installed.\n"));
    EXPECT_EQ(Run({QStringLiteral("-start")}).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] { return Control().RunningProcess().has_value(); }));
    const qint64 service = *Control().RunningProcess();
    ASSERT_TRUE(WaitUntil([&] { return CommandFile().ReadServiceStatus() == QLatin1String("0"); }));

    // A second start finds it running and leaves it alone.
    EXPECT_EQ(Run({QStringLiteral("-start")}).output, QString());
    EXPECT_EQ(Control().RunningProcess(), service);

    EXPECT_EQ(Run({QStringLiteral("-stop")}).output, QString());
    EXPECT_TRUE(WaitUntil([&] { return !Control().RunningProcess(); }));

    Run({QStringLiteral("-start")});
    ASSERT_TRUE(WaitUntil([&] { return Control().RunningProcess().has_value(); }));
    const Outcome removed = Run({QStringLiteral("-uninstall")});
    EXPECT_TRUE(removed.output.startsWith(QStringLiteral("Stopping Calvetta.")));
    EXPECT_TRUE(removed.output.endsWith(QStringLiteral("\nCalvetta stopped.\nCalvetta removed.\n")))
        << removed.output.toStdString();
    EXPECT_EQ(Control().RunningProcess(), std::nullopt);
}

} // namespace
} // namespace calvetta::service
