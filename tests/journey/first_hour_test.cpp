// A new user's first hour, on the real programs at a private display, as an account with an empty home:
// the first start sets everything up, the new-list wizard makes a list on the test's mail servers, the
// import tool takes a CSV file of members, and the stored results are read back after each step.
#include "journey/desktop_user.h"
#include "platform/database/connection.h"
#include "platform/profile.h"
#include "platform/service_manager/service_control.h"
#include "storage/list_chain.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "support/child_process.h"
#include "support/mail_servers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>

#include <QDir>
#include <QPoint>

namespace calvetta::testing {
namespace {

// What differs between the languages: the access keys that the user presses and the titles of the
// windows that the steps wait for.
struct Language
{
    const char* file;
    const char* next;      // the wizard's Next
    const char* listsMenu; // Member Lists, then its Import Members
    const char* importMembers;
    const char* draftsMenu; // Message Drafts, then its New Message
    const char* newMessage;
    const char* editorFile; // the editor's File, then its Save Message
    const char* saveMessage;
    const char* editorImport;  // the editor's Import, whose fourth entry opens the templates
    const char* editorMessage; // the editor's Message, then its Test Message and Send Message
    const char* testMessage;
    const char* sendMessage;
    const char* serviceMenu; // Mail Service, then Synchronize and Stop Service
    const char* synchronize;
    const char* stopService;
    const char* fileMenu; // File, then Exit
    const char* exit;
    const char* yes; // Yes in the question before the service stops
    const char *newList, *listCreated, *importBox, *editor, *gallery, *testDialog, *schedule, *saveFirst,
        *stopDialog;
};

constexpr Language kEnglish{"english.txt",
                            "alt+n",
                            "alt+l",
                            "i",
                            "alt+d",
                            "n",
                            "alt+f",
                            "s",
                            "alt+i",
                            "alt+m",
                            "t",
                            "d",
                            "alt+s",
                            "y",
                            "t",
                            "alt+f",
                            "x",
                            "alt+y",
                            "^Calvetta - New list$",
                            "^The list has been created$",
                            "^Import members$",
                            "^Calvetta Message Editor",
                            "^Design Templates$",
                            "^Send Test Message$",
                            "^Send Message$",
                            "^Send Message$",
                            "^Stop Mail Service$"};
constexpr Language kGerman{"deutsch.txt",
                           "alt+w",
                           "alt+m",
                           "i",
                           "alt+n",
                           "n",
                           "alt+d",
                           "s",
                           "alt+i",
                           "alt+n",
                           "t",
                           "v",
                           "alt+i",
                           "l",
                           "a",
                           "alt+d",
                           "b",
                           "alt+j",
                           "^Calvetta - Neue Liste$",
                           "^Die Liste wurde angelegt$",
                           "^Mitglieder importieren$",
                           "^Calvetta Nachrichten-Editor",
                           "^Designvorlagen$",
                           "^Testnachricht senden$",
                           "^Nachricht senden$",
                           "^Nachricht versenden$",
                           "^Mail-Dienst anhalten$"};

const QString kMainWindow = QStringLiteral("^Calvetta 13\\.5$");
const QString kSubject = QStringLiteral("Street party on Saturday");
const QString kOwnWords = QStringLiteral("Hello neighbours! ");

// Places in the editor's window that keys do not reach: its list box, its subject and the first
// paragraph of the template in the design view.
constexpr QPoint kListBox{600, 105};
constexpr QPoint kSubjectEdit{600, 190};
constexpr QPoint kFirstParagraph{288, 500};
// A question box is lower than this; the sending dialog higher.
constexpr int kQuestionHeight = 250;

// The messages that reached the outgoing server for one recipient.
QByteArrayList MailTo(const SmtpSink& sink, const QString& recipient)
{
    QByteArrayList found;
    for (const SinkMessage& message : sink.ParsedMessages())
        if (message.recipients.contains(recipient))
            found << message.message;
    return found;
}

// A delivery status notification from the member's mail server: the mailbox is gone.
QByteArray ReturnedMail(const QString& list, const QString& member)
{
    return QStringLiteral(
               "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\nTo: %1\r\n"
               "Subject: Undelivered Mail Returned to Sender\r\nMessage-ID: <returned-1@mx.example.net>\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: multipart/report; report-type=delivery-status; boundary=\"R\"\r\n\r\n"
               "--R\r\nContent-Type: text/plain\r\n\r\n<%2>: User unknown\r\n\r\n"
               "--R\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; "
               "mx.example.net\r\n\r\n"
               "Final-Recipient: rfc822; %2\r\nAction: failed\r\nStatus: 5.1.1\r\n\r\n--R--\r\n")
        .arg(list, member)
        .toUtf8();
}

class FirstHour : public ::testing::TestWithParam<Language>
{
protected:
    FirstHour() : user(QLatin1String(GetParam().file)) {}

    QString Window(const QString& title, const char* step)
    {
        const QString window = user.WaitForWindow(title);
        if (window.isEmpty()) {
            ADD_FAILURE() << "no window \"" << title.toStdString() << "\" " << step;
            user.Shoot(QStringLiteral("failed"));
        }
        return window;
    }
    // Presses the keys of a command in `from` until the window that it opens shows: on a busy machine a
    // menu may still be opening when its item's key comes, and the user simply tries again.
    QString Open(const QString& from, const QStringList& keys, const QString& title, const char* step)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            user.Keys(from, keys);
            if (const QString window = user.WaitForWindow(title, 10'000); !window.isEmpty())
                return window;
            user.Keys(from, {QStringLiteral("Escape")});
        }
        return Window(title, step);
    }
    // Presses the keys in a dialog until it closes: a dialog that has only just come up may not take its
    // first keys yet, and the user presses them again.
    bool Answer(const QString& dialog, const QStringList& keys, const QString& title)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            user.Keys(dialog, keys);
            if (user.WaitUntilGone(title, 10'000))
                return true;
        }
        return false;
    }
    static QString Key(const char* Language::*key) { return QLatin1String(GetParam().*key); }
    static QString Title(const char* Language::*title) { return QLatin1String(GetParam().*title); }
    QString Next() const { return Key(&Language::next); }

    std::unique_ptr<db::Connection> Database() const
    {
        storage::ProgramSettings settings(user.Documents() + QStringLiteral("local9.brenik"));
        settings.LoadConfig();
        return db::Connection::Open(settings.databaseLink);
    }
    storage::CListChain Lists() const
    {
        storage::CListChain chain;
        if (const auto database = Database())
            chain.LoadAll(*database, user.Documents() + QStringLiteral("local9.brenik"),
                          storage::ListLoadOptions::Wizard());
        return chain;
    }
    qint64 MemberCount(const storage::CListRecord& list) const
    {
        const auto database = Database();
        return database ? database
                              ->QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") +
                                           database->dialect().QuoteIdentifier(list.memberTable))
                              .toLongLong()
                        : -1;
    }

    int StatusOf(const storage::CListRecord& list, const QString& address) const
    {
        const auto database = Database();
        const QVariant status =
            database ? database->QueryValue(QStringLiteral("SELECT TAVO_STATUS FROM %1 WHERE TAVO_EMAIL = ?")
                                                .arg(database->dialect().QuoteIdentifier(list.memberTable)),
                                            {address})
                     : QVariant();
        return status.isValid() ? status.toInt() : -1;
    }
    // The mailings stored, all of them or those with the status.
    int Mailings(std::optional<storage::TaskStatus> status = std::nullopt) const
    {
        const auto database = Database();
        if (!database)
            return -1;
        return status ? database
                            ->QueryValue(QStringLiteral("SELECT COUNT(*) FROM TAVO9_TASKS WHERE STATUS = ?"),
                                         {int(*status)})
                            .toInt()
                      : database->QueryValue(QStringLiteral("SELECT COUNT(*) FROM TAVO9_TASKS")).toInt();
    }
    storage::StatRow TodaysStatistics(const storage::CListRecord& list) const
    {
        storage::StatRow row;
        if (const auto database = Database()) {
            storage::ASTATDB stats(*database);
            stats.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), list.main.identifier);
            stats.OpenTable();
            for (; !stats.IsEOF(); stats.MoveNext())
                row = stats;
        }
        return row;
    }

    DesktopUser user;
};

TEST_P(FirstHour, FromTheFirstStartToTheStatisticsOfTheFirstMailing)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    DovecotServer& dovecot = DovecotServer::Shared();
    const TestAccount mailbox = dovecot.NewAccount();
    SmtpSink sink;

    // The first start: the setup comes up by itself, and Finish sets up everything.
    user.Start(QStringLiteral("tavo"));
    const QString setup = Window(QStringLiteral("^Calvetta$"), "at the first start");
    ASSERT_FALSE(setup.isEmpty());
    user.Shoot(QStringLiteral("01-setup"));
    user.Keys(setup, {QStringLiteral("Return")});
    const QString main = Window(kMainWindow, "after the setup");
    ASSERT_FALSE(main.isEmpty());
    const QString local = user.Documents() + QStringLiteral("local9.brenik");
    const QString data = Profile(local).ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR"));
    EXPECT_EQ(data, user.Documents() + QStringLiteral("data/"));
    service::ServiceControl service(local, QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvc"));
    EXPECT_TRUE(WaitUntil([&] { return service.RunningProcess().has_value(); })) << "the service runs";

    // With no list yet, the new-list wizard follows; the user types the servers' places as given.
    QString wizard = Window(Title(&Language::newList), "with no list yet");
    ASSERT_FALSE(wizard.isEmpty());
    user.Shoot(QStringLiteral("02-wizard-name"));
    user.Type(wizard, QStringLiteral("Neighbours"));
    user.Keys(wizard, {QStringLiteral("Tab")});
    user.Type(wizard, QStringLiteral("News of the street"));
    user.Keys(wizard, {Next()});
    user.Type(wizard, mailbox.address);
    user.Keys(wizard, {QStringLiteral("Tab")});
    user.Type(wizard, QStringLiteral("Our street"));
    user.Keys(wizard, {QStringLiteral("Tab"), QStringLiteral("space"), Next()}); // no provider on loopback
    user.Type(wizard, QLatin1String(kMailHost));
    user.Keys(wizard,
              {QStringLiteral("Tab"), QStringLiteral("Up"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    user.Type(wizard, QString::number(dovecot.imapPort()));
    user.Keys(wizard, {QStringLiteral("Tab")});
    user.Type(wizard, mailbox.user);
    user.Keys(wizard, {QStringLiteral("Tab")});
    user.Type(wizard, mailbox.password);
    user.Shoot(QStringLiteral("03-wizard-mailbox"));
    user.Keys(wizard, {Next()});
    user.Shoot(QStringLiteral("04-wizard-handling"));
    user.Keys(wizard, {Next(), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Tab")});
    user.Type(wizard, QLatin1String(kMailHost));
    user.Keys(wizard, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    user.Type(wizard, QString::number(sink.port()));
    user.Shoot(QStringLiteral("05-wizard-outgoing"));
    user.Keys(wizard, {Next(), Next(), Next()});
    user.Shoot(QStringLiteral("06-wizard-summary"));
    user.Keys(wizard, {QStringLiteral("Return")});
    const QString whatsNext = Window(Title(&Language::listCreated), "after Finish");
    ASSERT_FALSE(whatsNext.isEmpty());
    user.Shoot(QStringLiteral("07-whats-next"));
    ASSERT_TRUE(Answer(whatsNext, {QStringLiteral("Return")}, Title(&Language::listCreated)));

    storage::CListChain lists = Lists();
    ASSERT_EQ(lists.records().size(), 1u) << "the wizard stored the list";
    const storage::CListRecord list = lists.records().front();
    EXPECT_EQ(list.main.name, QStringLiteral("Neighbours"));
    EXPECT_EQ(list.main.address, mailbox.address);
    EXPECT_EQ(list.pop.port, dovecot.imapPort());
    EXPECT_EQ(list.pop.user, mailbox.user);
    EXPECT_EQ(list.smtp.port, sink.port());
    ASSERT_FALSE(list.removeKeyword.isEmpty());

    // The new list is the selected one, so the import goes into it at once.
    user.Give(QStringLiteral("members.csv"), "EMAIL,Name\nann@example.org,Ann M\xc3\xbcller\n"
                                             "bea@example.org,B\xc3\xa9"
                                             "a \xc3\x98rsted\n"
                                             "cy@example.org,Cy Zo\xc3\xab\n");
    // The main window shows the new list at its next look at the data folder: until then the command
    // says that no list is selected, and the user tries again.
    QString import;
    for (int attempt = 0; attempt < 10 && import.isEmpty(); ++attempt) {
        user.Keys(main, {Key(&Language::listsMenu), Key(&Language::importMembers)});
        import = user.WaitForWindow(QStringLiteral("Neighbours"), 5'000);
        if (const QString box = user.WaitForWindow(Title(&Language::importBox), 100); !box.isEmpty())
            user.Keys(box, {QStringLiteral("Return")});
    }
    if (import.isEmpty())
        import = Window(QStringLiteral("Neighbours"), "from Import Members");
    ASSERT_FALSE(import.isEmpty());
    user.Type(import, user.Home(QStringLiteral("members.csv")));
    user.Keys(import, {QStringLiteral("Return")});
    EXPECT_TRUE(WaitUntil([&] { return MemberCount(list) == 3; })) << "the import stored the members";
    user.Shoot(QStringLiteral("08-imported"));
    user.Keys(import, {QStringLiteral("Escape")});

    // A message from a design template: the list chosen, a subject and a line of the user's own, saved.
    // The template comes first, while the new message holds nothing that the editor would ask to save.
    const QString editor = Open(main, {Key(&Language::draftsMenu), Key(&Language::newMessage)},
                                Title(&Language::editor), "from New Message");
    ASSERT_FALSE(editor.isEmpty());
    const QString gallery = Open(editor,
                                 {Key(&Language::editorImport), QStringLiteral("Down"),
                                  QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")},
                                 Title(&Language::gallery), "from Import, Templates");
    ASSERT_FALSE(gallery.isEmpty());
    user.Type(gallery, QStringLiteral("Letter"));
    user.Shoot(QStringLiteral("09-gallery"));
    user.Keys(gallery, {QStringLiteral("Return")});
    ASSERT_TRUE(user.WaitUntilGone(Title(&Language::gallery))) << "Use Template closes the gallery";
    ASSERT_FALSE(user.WaitForWindow(Title(&Language::editor) + QStringLiteral(" .+")).isEmpty())
        << "the template makes the message a changed one";
    user.Click(editor, kListBox.x(), kListBox.y());
    user.Keys(editor, {QStringLiteral("Return")}); // the list's name, the only one in the box
    user.Click(editor, kSubjectEdit.x(), kSubjectEdit.y());
    user.Type(editor, kSubject);
    user.Click(editor, kFirstParagraph.x(), kFirstParagraph.y());
    user.Keys(editor, {QStringLiteral("Home")});
    user.Type(editor, kOwnWords);
    user.Shoot(QStringLiteral("10-editor"));
    user.Keys(editor, {Key(&Language::editorFile), Key(&Language::saveMessage)});
    const QString drafts = data + QStringLiteral("msg/");
    EXPECT_TRUE(WaitUntil([&] { return !QDir(drafts).entryList({QStringLiteral("*.msg9")}).isEmpty(); }))
        << "Save stored the message";

    // A test message to the user's own address, with the first member's values.
    const QString test = Open(editor, {Key(&Language::editorMessage), Key(&Language::testMessage)},
                              Title(&Language::testDialog), "from Test Message");
    ASSERT_FALSE(test.isEmpty());
    user.Type(test, QStringLiteral("me@example.org"));
    user.Keys(test, {QStringLiteral("Return")});
    EXPECT_TRUE(WaitUntil([&] { return !MailTo(sink, QStringLiteral("me@example.org")).isEmpty(); }))
        << "the test message reached the outgoing server";
    user.Shoot(QStringLiteral("11-test-message"));
    ASSERT_TRUE(Answer(test, {QStringLiteral("Escape")}, Title(&Language::testDialog)))
        << "Escape closes the test dialog";

    // Send, now, to everybody: the message was saved, so the editor asks nothing, hands it over and
    // closes, and the service sends it.
    user.Keys(editor, {Key(&Language::editorFile), Key(&Language::saveMessage)});
    // The design view may count the test as a change: then the editor first asks whether to save, in
    // a box that bears the sending dialog's title in English, and is smaller.
    const QString sending = Title(&Language::schedule) + QLatin1Char('|') + Title(&Language::saveFirst);
    QString schedule = Open(editor, {Key(&Language::editorMessage), Key(&Language::sendMessage)}, sending,
                            "from Send Message");
    ASSERT_FALSE(schedule.isEmpty());
    if (user.HeightOf(schedule) < kQuestionHeight) {
        user.Keys(schedule, {QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntil([&] {
            schedule = user.WaitForWindow(Title(&Language::schedule), 1'000);
            return !schedule.isEmpty() && user.HeightOf(schedule) >= kQuestionHeight;
        })) << "Yes leads to the sending dialog";
    }
    EXPECT_TRUE(user.WaitUntilGone(Title(&Language::editor))) << "the editor closes for the sending";
    user.Shoot(QStringLiteral("12-schedule"));
    // A dialog that has only just come up may not take its first key yet: the user presses Send List
    // Message again while no mailing is stored and the dialog still shows.
    for (int attempt = 0; attempt < 5 && Mailings() == 0; ++attempt) {
        user.Keys(schedule, {QStringLiteral("alt+s")});
        WaitUntil([&] { return Mailings() != 0; }, 10'000);
    }
    ASSERT_EQ(Mailings(), 1) << "Send List Message stored the mailing";
    EXPECT_TRUE(user.WaitUntilGone(Title(&Language::schedule))) << "the sending dialog closes";
    user.Keys(main, {QStringLiteral("ctrl+2")});
    user.Shoot(QStringLiteral("13-tasks"));
    EXPECT_TRUE(WaitUntil([&] { return Mailings(storage::TaskStatus::Finished) == 1; }, 120'000))
        << "the mailing ends";
    for (const char* member : {"ann@example.org", "bea@example.org", "cy@example.org"}) {
        const QByteArrayList mail = MailTo(sink, QLatin1String(member));
        ASSERT_EQ(mail.size(), 1) << member;
        EXPECT_TRUE(mail.front().contains(kSubject.toUtf8())) << member;
        EXPECT_TRUE(mail.front().contains("Hello neighbours")) << mail.front().toStdString();
    }
    user.Keys(main, {QStringLiteral("ctrl+3")});
    user.Shoot(QStringLiteral("14-reports"));

    // Ann's mailbox is gone, and Bea leaves; the next pass, asked for with Synchronize, works both.
    dovecot.Deliver(mailbox, ReturnedMail(mailbox.address, QStringLiteral("ann@example.org")));
    // Bea writes the list's remove keyword, which the wizard offered in the user's language.
    dovecot.Deliver(mailbox, QStringLiteral("From: Bea <bea@example.org>\r\nTo: %1\r\nSubject: %2\r\n"
                                            "Message-ID: <leave-1@example.org>\r\n\r\nPlease remove me.\r\n")
                                 .arg(mailbox.address, list.removeKeyword)
                                 .toUtf8());
    user.Keys(main, {Key(&Language::serviceMenu), Key(&Language::synchronize)});
    EXPECT_TRUE(WaitUntil(
        [&] {
            return StatusOf(list, QStringLiteral("ann@example.org")) ==
                       int(storage::MemberStatus::Returned) &&
                   StatusOf(list, QStringLiteral("bea@example.org")) == int(storage::MemberStatus::Removed);
        },
        120'000))
        << "the pass works the returned mail and the removal";
    EXPECT_EQ(StatusOf(list, QStringLiteral("cy@example.org")), int(storage::MemberStatus::Active));
    // The pass counts the day's changes when it is through with the mailbox.
    EXPECT_TRUE(WaitUntil([&] {
        const storage::StatRow today = TodaysStatistics(list);
        return today.STAT_RETURNED == 1 && today.STAT_REMOVED == 1;
    })) << "the day's statistics count the returned member and the removal";
    user.Keys(main, {QStringLiteral("ctrl+4")});
    user.Shoot(QStringLiteral("15-statistics"));

    // The end of the hour: the service stopped, the program left, nothing of it running any more.
    const QString stop = Open(main, {Key(&Language::serviceMenu), Key(&Language::stopService)},
                              Title(&Language::stopDialog), "from Stop Service");
    ASSERT_FALSE(stop.isEmpty());
    EXPECT_TRUE(Answer(stop, {Key(&Language::yes)}, Title(&Language::stopDialog)));
    EXPECT_TRUE(WaitUntil([&] { return !service.RunningProcess(); })) << "the service stops";
    user.Keys(main, {Key(&Language::fileMenu), Key(&Language::exit)});
    EXPECT_TRUE(WaitUntil([&] { return user.Running().empty(); })) << "still running: " << [&] {
        user.Shoot(QStringLiteral("failed"));
        QStringList programs;
        for (const pid_t pid : user.Running())
            programs << QString::fromLocal8Bit(ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)));
        return programs.join(QStringLiteral(", ")).toStdString();
    }();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FirstHour, ::testing::Values(kEnglish, kGerman),
                         [](const auto& info) { return info.index == 0 ? "English" : "German"; });

} // namespace
} // namespace calvetta::testing
