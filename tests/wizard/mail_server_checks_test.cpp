// The mailbox test and the SMTP probe against the test Dovecot and smtp-sink on loopback: good and bad
// logins, TLS and StartTLS, a server that refuses STARTTLS, a port nobody listens on, and a server that
// never answers, which only the cancel ends early.
#include "storage/language.h"
#include "support/mail_servers.h"
#include "texts/wizard_texts.h"
#include "wizard/mailbox_test.h"
#include "wizard/smtp_probe.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace calvetta::wizard {
namespace {

using storage::SmtpMode;
using testing::DovecotServer;
using testing::ScriptedServer;
using testing::TestAccount;

const QString kHost = QLatin1String(testing::kMailHost);

// A loopback port that was free a moment ago: connecting to it is refused at once.
int ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

class MailServerChecks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        DovecotServer::Shared().Trusted();
        ASSERT_TRUE(storage::LoadLanguageFile(storage::LanguageStrings(),
                                              QStringLiteral(CALVETTA_PROGRAM_FOLDER "/english.txt")));
    }
    DovecotServer& dovecot = DovecotServer::Shared();
    TestAccount account = dovecot.NewAccount();
    std::atomic_bool cancel{false};
};

TEST_F(MailServerChecks, MailboxLoginByEveryServerType)
{
    struct Case
    {
        const char* name;
        MailboxType type;
        quint16 (DovecotServer::*port)() const;
        bool rightPassword;
        bool succeeds;
    };
    const Case cases[] = {
        {"POP3 over TLS", MailboxType::Pop3Tls, &DovecotServer::pop3sPort, true, true},
        {"POP3 over TLS, wrong password", MailboxType::Pop3Tls, &DovecotServer::pop3sPort, false, false},
        {"IMAP", MailboxType::Imap, &DovecotServer::imapPort, true, true},
        {"IMAP over TLS", MailboxType::ImapTls, &DovecotServer::imapsPort, true, true},
        {"IMAP over TLS, wrong password", MailboxType::ImapTls, &DovecotServer::imapsPort, false, false},
        {"IMAP with StartTLS", MailboxType::ImapStartTls, &DovecotServer::imapPort, true, true},
        {"IMAP over TLS on the plain port", MailboxType::ImapTls, &DovecotServer::imapPort, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IncomingServer incoming{kHost, account.user,
                                c.rightPassword ? account.password : QStringLiteral("wrong"), c.type,
                                (dovecot.*c.port)()};
        EXPECT_EQ(TestMailboxLogin(incoming, cancel), c.succeeds);
    }
}

TEST_F(MailServerChecks, MailboxTestRefusesAServerWithoutStartTlsAndAnEmptyPort)
{
    DovecotServer& bare = DovecotServer::WithoutStartTls().Trusted();
    const TestAccount other = bare.NewAccount();
    EXPECT_FALSE(TestMailboxLogin(
        {kHost, other.user, other.password, MailboxType::ImapStartTls, bare.imapPort()}, cancel));
    EXPECT_FALSE(TestMailboxLogin({kHost, account.user, account.password, MailboxType::Pop3Tls, ClosedPort()},
                                  cancel));
    EXPECT_FALSE(TestMailboxLogin({kHost, account.user, account.password, MailboxType::ImapTls, ClosedPort()},
                                  cancel));
}

TEST(MailboxPage, RulesAndTestRecord)
{
    EXPECT_TRUE(IncomingPageComplete({}));
    EXPECT_FALSE(IncomingPageComplete({QStringLiteral("imap.example"), QStringLiteral("user"), {}}));
    IncomingServer complete{QStringLiteral("imap.example"), QStringLiteral("u"), QStringLiteral("p")};
    EXPECT_TRUE(IncomingPageComplete(complete));
    complete.port = 0; // the port field emptied
    EXPECT_FALSE(IncomingPageComplete(complete));
    EXPECT_EQ(IncomingServer{}.type, MailboxType::ImapTls);
    EXPECT_EQ(IncomingServer{}.port, 993);
    const int ports[] = {110, 995, 143, 993, 143};
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(DefaultMailboxPort(static_cast<MailboxType>(type)), ports[type]);

    const storage::CListRecord record = MailboxTestRecord(
        {QStringLiteral("pop.example"), QStringLiteral("u"), QStringLiteral("p"), MailboxType::Pop3Tls, 995});
    EXPECT_TRUE(record.pop.ssl);
    EXPECT_FALSE(record.pop.imap);
    EXPECT_EQ(record.pop.timeout, 10);
    EXPECT_TRUE(record.smtp.server.isEmpty());
    EXPECT_EQ(record.smtp.port, 0);
}

// The probe, with its well-known ports pointed at the test's servers.
struct ProbeRun
{
    std::optional<ProbeOutcome> outcome;
    QStringList log;
};

ProbeRun Probe(const OutgoingServer& outgoing, const IncomingServer& mailbox, const ProbePorts& ports,
               const std::atomic_bool& cancel, const std::function<void(const QString&)>& watch = {})
{
    ProbeRun run;
    run.outcome = ProbeSmtp(
        outgoing, mailbox, storage::LanguageStrings(),
        [&](const QString& line) {
            run.log << line;
            if (watch)
                watch(line);
        },
        cancel, ports);
    return run;
}

TEST_F(MailServerChecks, ProbeFindsStartTlsOnTheSubmissionPortAndMasksThePassword)
{
    const int closed = ClosedPort();
    const ProbePorts ports{closed, dovecot.submissionPort(), closed};
    const IncomingServer mailbox{kHost, account.user, account.password};
    OutgoingServer outgoing;
    outgoing.server = kHost;
    const ProbeRun run = Probe(outgoing, mailbox, ports, cancel);

    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->mode, SmtpMode::StartTls);
    EXPECT_EQ(run.outcome->port, dovecot.submissionPort());
    const QString submission = QString::number(dovecot.submissionPort());
    const QStringList expected = {
        QStringLiteral("SMTP Server: localhost"),
        QStringLiteral("Username: ") + account.user,
        QStringLiteral("Pass: ***"),
        QStringLiteral(" "),
        QStringLiteral("1/6 Test SSL SMTP Login: localhost, Port:%1").arg(closed),
        QStringLiteral("SSL SMTP Login FAILED: localhost, Port:%1").arg(closed),
        QStringLiteral(" "),
        QStringLiteral("2/6 Test TLS SMTP Login: localhost, Port:") + submission,
        QStringLiteral("TLS Login SMTP OK: localhost, Port:") + submission,
        storage::LanguageStrings()[Text::ProbeSucceeded],
    };
    EXPECT_EQ(run.log, expected);
    EXPECT_FALSE(run.log.join(QLatin1Char('\n')).contains(account.password));
    EXPECT_FALSE(dovecot.SawPasswordInClear(account));
}

TEST_F(MailServerChecks, ProbeOfARefusedStartTlsFallsThroughToTheUsersModeOnTheOtherPort)
{
    // smtp-sink offers no STARTTLS: the StartTLS steps fail, and the user's plain login succeeds on the
    // alternative port of the last step.
    testing::SmtpSink sink;
    const int closed = ClosedPort();
    const ProbePorts ports{closed, sink.port(), closed};
    OutgoingServer outgoing{kHost, SmtpMode::Login,        ports.plain,
                            false, QStringLiteral("list"), QStringLiteral("secret")};
    const ProbeRun run = Probe(outgoing, {}, ports, cancel);

    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->mode, SmtpMode::Login);
    EXPECT_EQ(run.outcome->port, sink.port());
    EXPECT_TRUE(
        run.log.contains(QStringLiteral("TLS Login SMTP FAILED: localhost, Port:%1").arg(sink.port())));
    EXPECT_TRUE(
        run.log.contains(QStringLiteral("USERDEF SMTP Login FAILED: localhost, Port:%1").arg(closed)));
    EXPECT_EQ(run.log.at(run.log.size() - 2),
              QStringLiteral("USERDEF-ALT SMTP Login OK: localhost, Port:%1").arg(sink.port()));
    EXPECT_TRUE(run.log.contains(QStringLiteral("Username: list")));
}

TEST_F(MailServerChecks, ProbeWithAWrongPasswordFailsEveryStepAndKeepsThePage)
{
    const ProbePorts ports{dovecot.submissionsPort(), dovecot.submissionPort(), dovecot.submissionPort()};
    OutgoingServer outgoing{kHost, SmtpMode::Ssl, dovecot.submissionsPort(),
                            false, account.user,  QStringLiteral("wrong")};
    const ProbeRun run = Probe(outgoing, {}, ports, cancel);

    EXPECT_FALSE(run.outcome);
    ASSERT_GE(run.log.size(), 3);
    const storage::LanguageTexts& texts = storage::LanguageStrings();
    EXPECT_EQ(run.log.mid(run.log.size() - 3),
              (QStringList{texts[Text::ProbeAllFailed], texts[Text::ProbeCheckSettings], QString(57, u'=')}));
    EXPECT_EQ(run.log.filter(QStringLiteral("FAILED")).size(), 6);
    EXPECT_EQ(run.log.filter(QStringLiteral("/6 Test ")).size(), 6);
}

TEST_F(MailServerChecks, ACancelEndsAProbeOfAServerThatNeverAnswersAfterItsStep)
{
    // The server takes the connection and says nothing: the step ends on its time-out, and the cancel
    // keeps the remaining five from running.
    ScriptedServer silent({ScriptedServer::Silence(std::chrono::seconds(20))});
    const int port = silent.port();
    OutgoingServer outgoing{kHost, SmtpMode::Ssl, port, false, QStringLiteral("u"), QStringLiteral("p")};
    const ProbeRun run = Probe(outgoing, {}, {port, port, port}, cancel, [&](const QString& line) {
        if (line.startsWith(QLatin1String("1/6")))
            cancel = true;
    });
    EXPECT_FALSE(run.outcome);
    EXPECT_EQ(run.log.last(), QStringLiteral(" "));
    EXPECT_TRUE(run.log.contains(QStringLiteral("SSL SMTP Login FAILED: localhost, Port:%1").arg(port)));
    EXPECT_TRUE(run.log.filter(QStringLiteral("2/6")).isEmpty());
}

TEST(OutgoingPage, ModeChoiceSetsThePortAndDropsWhatTheModeDoesNotTake)
{
    EXPECT_EQ(OutgoingServer{}.mode, SmtpMode::Ssl);
    EXPECT_EQ(OutgoingServer{}.port, 465);
    OutgoingServer outgoing{
        QStringLiteral("smtp.example"), SmtpMode::Ssl, 465, false, QStringLiteral("u"), QStringLiteral("p")};
    ChooseSmtpMode(outgoing, SmtpMode::StartTls);
    EXPECT_EQ(outgoing.port, 587);
    EXPECT_EQ(outgoing.user, QStringLiteral("u"));
    ChooseSmtpMode(outgoing, SmtpMode::PopBeforeSmtp);
    EXPECT_EQ(outgoing.port, 25);
    EXPECT_TRUE(outgoing.user.isEmpty() && outgoing.password.isEmpty());
    EXPECT_TRUE(OutgoingPageComplete(outgoing));
    outgoing.port = 0;
    EXPECT_FALSE(OutgoingPageComplete(outgoing)) << "the port field emptied";
    ChooseSmtpMode(outgoing, SmtpMode::PickupFolder);
    EXPECT_EQ(outgoing.port, 0);
    EXPECT_FALSE(OutgoingPageComplete(outgoing));
    EXPECT_EQ(MaskedPasswordLine(QString()), QStringLiteral("Pass: "));
}

} // namespace
} // namespace calvetta::wizard
