// The outgoing page, clicked as a user does: the probe against Dovecot's submission ports with its log
// filled while it runs and the password masked, a sheet closed during a probe, the borrowed mailbox
// account, POP before SMTP testing the mailbox, and the pickup folder chosen in a folder dialog.
#include "support/mail_servers.h"
#include "support/temp_folder.h"
#include "wizard/pages/outgoing_server_page.h"
#include "wizard/pages/server_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace calvetta::testing {
namespace {

using storage::SmtpMode;
using wizard::IncomingServerPage;
using wizard::MailboxType;
using wizard::OutgoingServerPage;
using wizard::Text;

class OutgoingPage : public ServerPages
{
protected:
    wizard::Wizard3a& Page() { return *sheet.findChild<wizard::Wizard3a*>(); }
    QStringList Log()
    {
        QStringList lines;
        const auto& log = Find<QListWidget>(sheet, "probeLog");
        for (int row = 0; row < log.count(); ++row)
            lines << log.item(row)->text();
        return lines;
    }
    bool WaitForLog(const QString& start)
    {
        return WaitFor([&] { return !Log().filter(start).isEmpty(); });
    }

    DovecotServer& dovecot = DovecotServer::Shared().Trusted();
    TestAccount account = dovecot.NewAccount();
};

TEST_P(OutgoingPage, ProbeFindsTheSubmissionPortAndShowsItsLogAsItRuns)
{
    // The SSL step meets a server that never answers, so the log is seen while the probe waits on it.
    ScriptedServer silent({ScriptedServer::Silence(std::chrono::seconds(30))});
    data.servers.incoming = {QLatin1String(kMailHost), account.user, account.password, MailboxType::ImapTls,
                             dovecot.imapsPort()};
    Open(OutgoingServerPage);
    Page().probePorts = {silent.port(), dovecot.submissionPort(), ClosedPort()};
    auto& same = Find<QCheckBox>(sheet, "sameCredentialsCheck");
    EXPECT_TRUE(same.isChecked() && same.isEnabled()) << "the mailbox has user and password";
    EXPECT_FALSE(Find<QLineEdit>(sheet, "outgoingUserEdit").isEnabled());
    EXPECT_EQ(Find<QComboBox>(sheet, "smtpModeCombo").currentIndex(), int(SmtpMode::Ssl));
    EXPECT_EQ(Find<QLineEdit>(sheet, "outgoingPortEdit").text(), QStringLiteral("465"));
    EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isEnabled() || NextEnabled()) << "no server yet";
    Type(sheet, "outgoingServerEdit", QLatin1String(kMailHost));

    Button(sheet, "testSmtpButton").click();
    ASSERT_TRUE(WaitForLog(QStringLiteral("1/6 ")));
    EXPECT_TRUE(Current().Busy());
    EXPECT_EQ(Log().mid(0, 3),
              (QStringList{QStringLiteral("SMTP Server: localhost"),
                           QStringLiteral("Username: ") + account.user, QStringLiteral("Pass: ***")}));
    world.Shoot(sheet, QStringLiteral("outgoing-probing"));

    ASSERT_TRUE(WaitUntilIdle());
    const QStringList log = Log();
    EXPECT_EQ(log.last(), storage::LanguageStrings()[Text::ProbeSucceeded]);
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(account.password));
    EXPECT_EQ(Find<QComboBox>(sheet, "smtpModeCombo").currentIndex(), int(SmtpMode::StartTls));
    EXPECT_EQ(Find<QLineEdit>(sheet, "outgoingPortEdit").text(), QString::number(dovecot.submissionPort()));
    EXPECT_EQ(data.servers.outgoing.mode, SmtpMode::StartTls);
    EXPECT_EQ(data.servers.outgoing.port, dovecot.submissionPort());
    // The newest line is in view.
    auto& list = Find<QListWidget>(sheet, "probeLog");
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualItemRect(list.item(list.count() - 1))));
    world.Shoot(sheet, QStringLiteral("outgoing-probed"));
}

TEST_P(OutgoingPage, ClosingTheSheetDuringAProbeEndsItAfterTheStepUnderWay)
{
    ScriptedServer silent({ScriptedServer::Silence(std::chrono::seconds(30))});
    // Where the second step would go: it must never be reached.
    QTcpServer secondStep;
    ASSERT_TRUE(secondStep.listen(QHostAddress::LocalHost));
    Open(OutgoingServerPage);
    Page().probePorts = {silent.port(), secondStep.serverPort(), secondStep.serverPort()};
    Type(sheet, "outgoingServerEdit", QLatin1String(kMailHost));
    Type(sheet, "outgoingUserEdit", QStringLiteral("list"));
    Button(sheet, "testSmtpButton").click();
    ASSERT_TRUE(WaitForLog(QStringLiteral("1/6 ")));

    sheet.reject();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(Page().Task().Running());
    EXPECT_FALSE(secondStep.waitForNewConnection(0));
    EXPECT_EQ(data.servers.outgoing.mode, SmtpMode::Ssl) << "nothing of the stopped probe reaches the page";
}

TEST_P(OutgoingPage, PopBeforeSmtpTestsTheMailboxAndThePickupFolderComesFromADialog)
{
    data.servers.incoming = {QLatin1String(kMailHost), account.user, account.password, MailboxType::Pop3Tls,
                             dovecot.pop3sPort()};
    Open(OutgoingServerPage);
    Type(sheet, "outgoingServerEdit", QStringLiteral("smtp.example.org"));
    Choose("smtpModeCombo", int(SmtpMode::PopBeforeSmtp));
    EXPECT_EQ(Find<QLineEdit>(sheet, "outgoingPortEdit").text(), QStringLiteral("25"));
    EXPECT_FALSE(Find<QLineEdit>(sheet, "outgoingPasswordEdit").isEnabled());
    Button(sheet, "testSmtpButton").click();
    EXPECT_EQ(WaitForBox(), T(Text::MailboxLoginSucceeded));
    EXPECT_TRUE(Log().isEmpty()) << "no probe ran";

    TempFolder folder;
    QString askedTitle;
    Page().chooseFolder = [&](QWidget*, const QString& title) {
        askedTitle = title;
        return folder.Path(QStringLiteral("pickup"));
    };
    Choose("smtpModeCombo", int(SmtpMode::PickupFolder));
    EXPECT_EQ(askedTitle, T(Text::PickupFolderTitle));
    EXPECT_EQ(data.servers.outgoing.server, folder.Path(QStringLiteral("pickup")));
    EXPECT_EQ(Find<QLineEdit>(sheet, "outgoingServerEdit").text(), data.servers.outgoing.server);
    EXPECT_EQ(data.servers.outgoing.port, 0);
    world.Shoot(sheet, QStringLiteral("outgoing-pickup"));
    EXPECT_FALSE(Button(sheet, "testSmtpButton").isEnabled()) << "a pickup folder has nothing to test";
    EXPECT_FALSE(Find<QLineEdit>(sheet, "outgoingPortEdit").isEnabled());

    // A cancelled dialog leaves no folder, and the page cannot go on.
    Page().chooseFolder = [](QWidget*, const QString&) { return QString(); };
    Choose("smtpModeCombo", int(SmtpMode::Ssl));
    Choose("smtpModeCombo", int(SmtpMode::PickupFolder));
    EXPECT_TRUE(data.servers.outgoing.server.isEmpty());
    EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isEnabled() || NextEnabled());
}

TEST_P(OutgoingPage, WithoutAMailboxAccountThePageTakesItsOwnAndBackSkipsTheHandlingPage)
{
    Open(IncomingServerPage);
    Next(sheet);
    ASSERT_EQ(sheet.currentId(), OutgoingServerPage);
    auto& same = Find<QCheckBox>(sheet, "sameCredentialsCheck");
    EXPECT_FALSE(same.isChecked() || same.isEnabled());
    Type(sheet, "outgoingUserEdit", QStringLiteral("sender"));
    Type(sheet, "outgoingPasswordEdit", QStringLiteral("pw"));
    EXPECT_FALSE(data.servers.outgoing.sameCredentials);
    EXPECT_EQ(data.servers.outgoing.user, QStringLiteral("sender"));
    world.Shoot(sheet, QStringLiteral("outgoing"));
    Back(sheet);
    EXPECT_EQ(sheet.currentId(), IncomingServerPage);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OutgoingPage, ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
