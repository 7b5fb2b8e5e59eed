// The test message, sent through its dialog as the author does: to smtp-sink over SMTP, after a mailbox
// login for POP before SMTP, and into a pickup folder; personalised with the first member's values or
// as written; every step in the log; and a dialog that cannot be closed while its run goes on.
#include "editor/sending/sending_world.h"
#include "editor/sending/test_message.h"
#include "platform/profile.h"
#include "support/mail_servers.h"
#include "support/service_run.h"
#include "texts/editor_texts.h"

#include <pthread.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace calvetta::editor {
namespace {

using testing::EditorMember;
using testing::Language;
using testing::SendingWorld;

const std::vector<EditorMember> kMembers = {
    {QStringLiteral("bea@example.org"), QStringLiteral("Bea"), QStringLiteral("Oslo")},
    {QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Bern"),
     storage::MemberStatus::Removed},
};

storage::CTmsgMessage Draft()
{
    storage::CTmsgMessage message;
    message.m_strListId = testing::kListId;
    message.m_strListName = QStringLiteral("Jazz");
    message.m_strSubject = QStringLiteral("Autumn for [First]");
    message.m_strToForm = QStringLiteral("\"[First]\" <[EMAIL]>");
    message.m_strText = QStringLiteral("Hello [First] in [City]! ##LISTNAME##");
    return message;
}

const QString kTestAddress = QStringLiteral("me@example.org");

class TestMessageTest : public ::testing::Test
{
protected:
    TestSending Setup(const storage::CListRecord& list)
    {
        TestSending setup;
        setup.list = list;
        setup.message = Draft();
        setup.localSettingsPath = world.LocalSettings();
        setup.systemConnect = world.context.connectString;
        return setup;
    }

    // Sends once and returns the log when the run has ended.
    QStringList Run(TestMessageDialog& dialog, const QString& address = kTestAddress, bool fill = true)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
        edit->clear();
        QTest::keyClicks(edit, address);
        dialog.findChild<QCheckBox*>(QStringLiteral("fillFromFirstCheck"))->setChecked(fill);
        QSignalSpy ended(&dialog, &TestMessageDialog::runEnded);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("sendButton")), Qt::LeftButton);
        if (dialog.sending()) {
            EXPECT_TRUE(ended.wait(60000));
        }
        return Log(dialog);
    }

    static QStringList Log(TestMessageDialog& dialog)
    {
        auto* log = dialog.findChild<QTreeWidget*>(QStringLiteral("logList"));
        QStringList lines;
        for (int i = 0; i < log->topLevelItemCount(); ++i)
            lines << log->topLevelItem(i)->text(0);
        return lines;
    }

    SendingWorld world;
};

TEST_F(TestMessageTest, GoesOverSmtpWithTheFirstMembersValuesAndCannotBeClosedMeanwhile)
{
    testing::SmtpSink sink;
    TestMessageDialog dialog(world.context, Setup(world.StoreList(kMembers, sink.port())));
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    QTest::keyClicks(edit, QStringLiteral("  ") + kTestAddress + QStringLiteral(" "));
    QSignalSpy ended(&dialog, &TestMessageDialog::runEnded);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("sendButton")), Qt::LeftButton);

    // The run's end cannot arrive before the loop turns again: each way of closing meets a run.
    ASSERT_TRUE(dialog.sending());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("closeButton"))->isEnabled());
    dialog.close();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(world.dialogs.shown.size(), 2u);
    EXPECT_EQ(world.dialogs.shown.front().text, world.texts[Text::TestStillSending]);

    ASSERT_TRUE(ended.wait(60000));
    const QString port = QString::number(sink.port());
    EXPECT_EQ(Log(dialog), (QStringList{QStringLiteral("Connecting to 127.0.0.1"),
                                        QStringLiteral("Connected to Server: 127.0.0.1 on Port: ") + port,
                                        QStringLiteral("Success! Message sent to: me@example.org"),
                                        QStringLiteral("Disconnected"), QString(), QStringLiteral("Ready")}));
    EXPECT_EQ(Profile(world.LocalSettings()).ReadString(QStringLiteral("TAVO"), QStringLiteral("TESTEMAIL")),
              kTestAddress);
    ASSERT_TRUE(testing::WaitUntil([&] { return !sink.ParsedMessages().empty(); }));
    const testing::SinkMessage mail = sink.ParsedMessages().front();
    EXPECT_EQ(mail.recipients, QStringList{kTestAddress});
    // The first member in address order, whatever its status.
    EXPECT_TRUE(mail.message.contains("Hello Ann in Bern! Jazz")) << mail.message.toStdString();
    EXPECT_TRUE(mail.message.contains("Subject: Autumn for Ann"));
    EXPECT_TRUE(mail.message.contains("To: \"Ann\" <me@example.org>"));
    EXPECT_FALSE(QFile::exists(world.DataFolder("send/testmessage.eml")));

    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(TestMessageTest, DropsIntoThePickupFolderFilledAndThenAsWritten)
{
    storage::CListRecord list = world.StoreList(kMembers);
    list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::PickupFolder);
    list.smtp.server = world.DataFolder("pickup");
    QDir().mkpath(list.smtp.server);
    TestMessageDialog dialog(world.context, Setup(list));
    dialog.show();

    const QStringList first = Run(dialog);
    ASSERT_EQ(first.size(), 3) << first.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first[0].startsWith(QStringLiteral("Success! Message saved to: ") + list.smtp.server));
    EXPECT_EQ(first.mid(1), (QStringList{QString(), QStringLiteral("Ready")}));
    // Each run starts from the message as loaded: the second one has the placeholders as written.
    Run(dialog, kTestAddress, false);

    QStringList bodies;
    for (const QFileInfo& file :
         QDir(list.smtp.server).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile pickup(file.filePath());
        ASSERT_TRUE(pickup.open(QIODevice::ReadOnly));
        const QByteArray content = pickup.readAll();
        EXPECT_TRUE(content.contains("x-receiver: me@example.org\r\n"));
        bodies << QString::fromUtf8(content);
    }
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies.filter(QStringLiteral("Hello Ann in Bern! Jazz")).size(), 1);
    EXPECT_EQ(bodies.filter(QStringLiteral("Hello [First] in [City]! ##LISTNAME##")).size(), 1);
    EXPECT_TRUE(QFile::exists(world.DataFolder("send/temp_pickup.eml")));
    EXPECT_FALSE(QFile::exists(world.DataFolder("send/testmessage.eml")));
}

TEST_F(TestMessageTest, AListWithoutMembersSaysSoAndSendsTheMessageUnfilled)
{
    storage::CListRecord list = world.StoreList({});
    list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::PickupFolder);
    list.smtp.server = world.DataFolder("pickup");
    QDir().mkpath(list.smtp.server);
    TestMessageDialog dialog(world.context, Setup(list));
    dialog.show();
    const QStringList log = Run(dialog);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.front(), world.texts[Text::TestNoFirstMember]);
    EXPECT_EQ(log.back(), QStringLiteral("Ready"));
    EXPECT_EQ(QDir(list.smtp.server).entryList(QDir::Files).size(), 1);
}

TEST_F(TestMessageTest, AddressesThatAreNotOneAddressAreRefused)
{
    for (const char* accepted : {"me@example.org", "first.last+tag@example.org"})
        EXPECT_TRUE(AcceptableTestAddress(QString::fromUtf8(accepted))) << accepted;
    for (const char* refused :
         {"me.example.org", "me@example.org;you@example.org", "me@example.org,x@y", "<me@example.org>",
          "\"me\"@example.org", "me'@example.org", "me @example.org"})
        EXPECT_FALSE(AcceptableTestAddress(QString::fromUtf8(refused))) << refused;

    TestMessageDialog dialog(world.context, Setup(world.StoreList(kMembers)));
    dialog.show();
    EXPECT_TRUE(Run(dialog, QStringLiteral("me@example.org; you@example.org")).isEmpty());
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.front().text, world.texts[Text::TestAddressRefused]);
    EXPECT_TRUE(Profile(world.LocalSettings())
                    .ReadString(QStringLiteral("TAVO"), QStringLiteral("TESTEMAIL"))
                    .isEmpty());
}

TEST_F(TestMessageTest, AMessageOfNoListIsRefusedBeforeAnythingShows)
{
    world.StoreList(kMembers);
    storage::CTmsgMessage message = Draft();
    message.m_strListId = QStringLiteral("DEFAULT");
    EditorWorkspace workspace(world.context);
    RunTestMessage(workspace, world.SaveMessage(message));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.front().text, QStringLiteral("List not found, cannot send Message!"));
}

// POP before SMTP: the mailbox login comes first, and a refused one ends the run before the sending.
TEST_F(TestMessageTest, PopBeforeSmtpLogsInFirstAndStopsWhenRefused)
{
    testing::SmtpSink sink;
    testing::DovecotServer& dovecot = testing::DovecotServer::Shared();
    const testing::TestAccount account = dovecot.NewAccount();
    storage::CListRecord list = world.StoreList(kMembers, sink.port());
    list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::PopBeforeSmtp);
    list.pop.server = QStringLiteral("127.0.0.1");
    list.pop.port = dovecot.pop3Port();
    list.pop.user = account.user;
    const QString port = QString::number(dovecot.pop3Port());
    const QStringList login = {QStringLiteral("POP Auth Server: 127.0.0.1"),
                               QStringLiteral("POP Auth Port: ") + port};

    list.pop.password = QStringLiteral("wrong");
    TestMessageDialog refused(world.context, Setup(list));
    refused.show();
    const QStringList failed = {QStringLiteral("POP Auth FAILED."), QStringLiteral(" "),
                                QStringLiteral("Ready")};
    EXPECT_EQ(Run(refused), login + failed);
    refused.close();

    list.pop.password = account.password;
    TestMessageDialog accepted(world.context, Setup(list));
    accepted.show();
    const QStringList log = Run(accepted);
    const QStringList passed = {QStringLiteral("POP Auth OK."),
                                QStringLiteral("Warning: POP Auth is deprecated."), QStringLiteral(" ")};
    EXPECT_EQ(log.mid(0, 5), login + passed);
    EXPECT_TRUE(log.contains(QStringLiteral("Success! Message sent to: me@example.org")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(testing::WaitUntil([&] { return sink.ParsedMessages().size() == 1; }));
}

// A thread the system refuses leaves the dialog as it was, with a word to the author: here every new
// thread asks for a stack larger than any address space.
TEST_F(TestMessageTest, AThreadThatCannotStartIsReportedAndTheDialogStaysUsable)
{
    TestMessageDialog dialog(world.context, Setup(world.StoreList(kMembers)));
    dialog.show();
    pthread_attr_t normal;
    ASSERT_EQ(pthread_getattr_default_np(&normal), 0);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 62);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    const QStringList log = Run(dialog);
    pthread_setattr_default_np(&normal);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&normal);

    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(dialog.sending());
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.front().severity, widgets::Severity::Error);
    EXPECT_EQ(world.dialogs.shown.front().caption, QStringLiteral("Send Test Message"));
    EXPECT_EQ(world.dialogs.shown.front().text, QStringLiteral("Process could not be started!"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("sendButton"))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("closeButton"))->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class TestMessageLookTest : public ::testing::TestWithParam<Language>
{};

INSTANTIATE_TEST_SUITE_P(Languages, TestMessageLookTest,
                         ::testing::Values(Language::English, Language::German));

TEST_P(TestMessageLookTest, TheDialogShowsEveryCaptionAndItsLog)
{
    SendingWorld world(GetParam());
    storage::CListRecord list = world.StoreList(kMembers);
    list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::PickupFolder);
    list.smtp.server = world.DataFolder("pickup");
    QDir().mkpath(list.smtp.server);
    TestSending setup;
    setup.list = list;
    setup.message = Draft();
    setup.localSettingsPath = world.LocalSettings();
    setup.systemConnect = world.context.connectString;
    TestMessageDialog dialog(world.context, setup);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit")), kTestAddress);
    QSignalSpy ended(&dialog, &TestMessageDialog::runEnded);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("sendButton")), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(60000));
    world.Shoot(dialog, QStringLiteral("test-message"));
}

} // namespace
} // namespace calvetta::editor
