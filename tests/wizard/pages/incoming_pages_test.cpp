// The mailbox page and the handling page, clicked as a user does: the login test against the test
// Dovecot and against a server that never answers (the window keeps running meanwhile), the button
// rules, the handling page skipped both ways for a list that takes no mail, and the choice for other
// messages, which an IMAP mailbox hides and which then never holds Next back.
#include "support/mail_servers.h"
#include "wizard/pages/server_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace calvetta::testing {
namespace {

using wizard::IncomingHandlingPage;
using wizard::IncomingServerPage;
using wizard::MailboxType;
using wizard::OutgoingServerPage;
using wizard::Text;

class IncomingPages : public ServerPages
{
protected:
    void TypeMailbox(const QString& server, int port, const QString& user, const QString& password)
    {
        Type(sheet, "incomingServerEdit", server);
        Type(sheet, "incomingPortEdit", QString::number(port));
        Type(sheet, "incomingUserEdit", user);
        Type(sheet, "incomingPasswordEdit", password);
    }
};

TEST_P(IncomingPages, LoginTestAgainstDovecot)
{
    DovecotServer& dovecot = DovecotServer::Shared().Trusted();
    const TestAccount account = dovecot.NewAccount();
    struct Case
    {
        const char* name;
        MailboxType type;
        quint16 (DovecotServer::*port)() const;
        bool rightPassword;
    };
    const Case cases[] = {
        {"IMAP over TLS", MailboxType::ImapTls, &DovecotServer::imapsPort, true},
        {"POP3", MailboxType::Pop3, &DovecotServer::pop3Port, true},
        {"IMAP over TLS, wrong password", MailboxType::ImapTls, &DovecotServer::imapsPort, false},
        {"POP3 over TLS, wrong password", MailboxType::Pop3Tls, &DovecotServer::pop3sPort, false},
    };
    Open(IncomingServerPage);
    EXPECT_EQ(Find<QComboBox>(sheet, "mailboxTypeCombo").currentIndex(), int(MailboxType::ImapTls));
    EXPECT_EQ(Find<QLineEdit>(sheet, "incomingPortEdit").text(), QStringLiteral("993"));
    world.Shoot(sheet, QStringLiteral("incoming"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose("mailboxTypeCombo", int(c.type));
        TypeMailbox(QLatin1String(kMailHost), (dovecot.*c.port)(), account.user,
                    c.rightPassword ? account.password : QStringLiteral("wrong"));
        Button(sheet, "testLoginButton").click();
        EXPECT_EQ(WaitForBox(), T(c.rightPassword ? Text::MailboxLoginSucceeded : Text::MailboxLoginFailed));
        EXPECT_EQ(world.dialogs.shown.back().caption, T(Text::MailboxTestCaption));
        EXPECT_TRUE(NextEnabled());
    }
    EXPECT_EQ(data.servers.incoming.type, MailboxType::Pop3Tls);
    EXPECT_EQ(data.servers.incoming.port, dovecot.pop3sPort());
    EXPECT_FALSE(data.draft.alias);
}

TEST_P(IncomingPages, AServerThatNeverAnswersFailsTheTestWhileTheWindowRuns)
{
    ScriptedServer silent({ScriptedServer::Silence(std::chrono::seconds(30))});
    Open(IncomingServerPage);
    Choose("mailboxTypeCombo", int(MailboxType::Imap));
    TypeMailbox(QLatin1String(kMailHost), silent.port(), QStringLiteral("list"), QStringLiteral("secret"));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    Button(sheet, "testLoginButton").click();
    EXPECT_TRUE(Current().Busy());
    EXPECT_FALSE(NextEnabled());
    EXPECT_FALSE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_FALSE(Find<QLabel>(sheet, "mailboxTestStatus").text().isEmpty());
    world.Shoot(sheet, QStringLiteral("incoming-testing"));

    EXPECT_EQ(WaitForBox(), T(Text::MailboxLoginFailed));
    // The test waited the whole time-out for the greeting; the window's timer went on firing.
    EXPECT_GT(ticks, 20);
    EXPECT_TRUE(NextEnabled());
    EXPECT_FALSE(Find<QLabel>(sheet, "mailboxTestStatus").isVisible());
}

TEST_P(IncomingPages, ButtonRuleAndTheHandlingPageSkippedWithoutAServer)
{
    Open(IncomingServerPage);
    EXPECT_TRUE(NextEnabled()) << "no server: the list takes no mail";
    Next(sheet);
    EXPECT_EQ(sheet.currentId(), OutgoingServerPage);
    Back(sheet);
    EXPECT_EQ(sheet.currentId(), IncomingServerPage);

    Type(sheet, "incomingServerEdit", QStringLiteral("pop.example.org"));
    EXPECT_FALSE(NextEnabled());
    Type(sheet, "incomingUserEdit", QStringLiteral("news"));
    EXPECT_FALSE(NextEnabled()) << "a user without a password";
    Type(sheet, "incomingPasswordEdit", QStringLiteral("secret"));
    EXPECT_TRUE(NextEnabled());

    // A port typed by hand holds until the type changes.
    Type(sheet, "incomingPortEdit", QStringLiteral("4000"));
    EXPECT_EQ(data.servers.incoming.port, 4000);
    Choose("mailboxTypeCombo", int(MailboxType::Pop3Tls));
    EXPECT_EQ(Find<QLineEdit>(sheet, "incomingPortEdit").text(), QStringLiteral("995"));
    Choose("mailboxTypeCombo", int(MailboxType::ImapStartTls));
    EXPECT_EQ(data.servers.incoming.port, 143);

    Next(sheet);
    EXPECT_EQ(sheet.currentId(), IncomingHandlingPage);
    Next(sheet);
    EXPECT_EQ(sheet.currentId(), OutgoingServerPage);
    Back(sheet);
    EXPECT_EQ(sheet.currentId(), IncomingHandlingPage);
}

TEST_P(IncomingPages, HandlingPageRuleAndTheHiddenChoiceOfAnImapMailbox)
{
    data.servers.incoming = {QStringLiteral("pop.example.org"), QStringLiteral("news"),
                             QStringLiteral("secret"), MailboxType::Pop3, 110};
    Open(IncomingServerPage);
    Next(sheet);
    ASSERT_EQ(sheet.currentId(), IncomingHandlingPage);
    auto& process = Find<QCheckBox>(sheet, "processIncomingCheck");
    auto& forward = Find<QLineEdit>(sheet, "forwardAddressEdit");
    EXPECT_TRUE(process.isChecked());
    EXPECT_EQ(Find<QLineEdit>(sheet, "subscribeKeywordEdit").text(), T(Text::DefaultSubscribeKeyword));
    EXPECT_EQ(data.draft.removeKeyword, T(Text::DefaultRemoveKeyword));
    EXPECT_EQ(Find<QComboBox>(sheet, "otherMailCombo").currentIndex(), int(storage::OtherMail::Leave));
    EXPECT_FALSE(forward.isEnabled());
    EXPECT_FALSE(Find<QLabel>(sheet, "imapFolderNote").isVisible());
    EXPECT_TRUE(NextEnabled());
    world.Shoot(sheet, QStringLiteral("handling-pop3"));

    Choose("otherMailCombo", int(storage::OtherMail::ForwardThenDelete));
    EXPECT_TRUE(forward.isEnabled());
    EXPECT_FALSE(NextEnabled()) << "forwarding needs an address";
    Type(sheet, "forwardAddressEdit", QStringLiteral("owner@example.org"));
    EXPECT_TRUE(NextEnabled());
    Type(sheet, "forwardAddressEdit", QString());
    EXPECT_FALSE(NextEnabled());
    process.click();
    EXPECT_TRUE(NextEnabled()) << "processing off";
    for (const char* control :
         {"subscribeKeywordEdit", "removeKeywordEdit", "otherMailCombo", "forwardAddressEdit"})
        EXPECT_FALSE(Find<QWidget>(sheet, control).isEnabled()) << control;
    process.click();
    EXPECT_FALSE(NextEnabled());
    Type(sheet, "subscribeKeywordEdit", QStringLiteral("join"));

    // The same choice, kept for an IMAP mailbox, is hidden there and no longer counts.
    Back(sheet);
    Choose("mailboxTypeCombo", int(MailboxType::ImapTls));
    Next(sheet);
    EXPECT_FALSE(Find<QWidget>(sheet, "otherMailCombo").isVisible());
    EXPECT_FALSE(forward.isVisible());
    EXPECT_TRUE(Find<QLabel>(sheet, "imapFolderNote").isVisible());
    EXPECT_TRUE(Find<QLabel>(sheet, "imapOtherMailNote").isVisible());
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(data.draft.otherMail, storage::OtherMail::ForwardThenDelete);
    EXPECT_EQ(data.draft.subscribeKeyword, QStringLiteral("join")) << "typed keywords survive a visit";
    world.Shoot(sheet, QStringLiteral("handling-imap"));
    Next(sheet);
    EXPECT_EQ(sheet.currentId(), OutgoingServerPage);
    EXPECT_TRUE(data.draft.processIncoming);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, IncomingPages,
                         ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
