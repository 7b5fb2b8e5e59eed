// A client's list message on its way to becoming a mailing: stored as its file and task row before it
// leaves the mailbox, and never a second mailing, whatever comes between the two (a crash, a refused row, a
// failed move, a failed deletion), on each database back end and through a real POP3 mailbox.
#include "mailbox_fixture.h"
#include "platform/clock.h"
#include "service/mailbox/list_clients.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

#include <QRegularExpression>

namespace calvetta::testing {
namespace {

using service::Transport;
using storage::TaskRow;

const service::ListClient kAnn{U("U1"), U("ann@example.com"), U("send-1"), U("test-1"), {}};
const QString kSubject = U("Spring concert");
const QString kScheduled = U("\"Jazz News\" Message for List (Spring concert) received from ann@example.com");
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 0, 0));

QByteArray ClientMessage(const char* messageId = "1")
{
    return QByteArray("From: Ann <ann@example.com>\r\n"
                      "To: jazz@example.org\r\n"
                      "Subject: send-1 Spring concert\r\n"
                      "Message-ID: <") +
           messageId +
           "@example.com>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "\r\n"
           "Hello [First]!\r\n";
}

void AddAnn(db::Connection& database, std::int32_t confirm)
{
    storage::AUSERDB users(database);
    ASSERT_TRUE(users.OpenTable());
    users.AddNew();
    users.USERID = U("U1");
    users.LISTID = U("L1");
    users.USERNAME = U("Ann Lee");
    users.EMAIL = U("ann@example.com");
    users.USTATUS = 1;
    users.SENDSEND = confirm;
    users.Update();
}

std::vector<TaskRow> Tasks(db::Connection& database)
{
    storage::ATASKS tasks(database);
    EXPECT_TRUE(tasks.Open());
    std::vector<TaskRow> rows;
    for (; !tasks.IsEOF(); tasks.MoveNext())
        rows.push_back(tasks);
    return rows;
}

// What a mailing run leaves in the row; STATUS 2 without a start is what a failed POP3 deletion leaves.
void SetTask(db::Connection& database, const QString& taskId, storage::TaskStatus status, std::int64_t start,
             std::int32_t sent)
{
    storage::ATASKS tasks(database);
    tasks.m_filter = storage::Filter::Equals(U("TASKID"), taskId);
    ASSERT_TRUE(tasks.Open());
    ASSERT_FALSE(tasks.IsEOF());
    tasks.Edit();
    tasks.STATUS = static_cast<std::int32_t>(status);
    tasks.START_DATE = start;
    tasks.SENT = sent;
    tasks.Update();
}

QString AlreadyScheduled(const QString& taskId)
{
    return kScheduled + U(" is already scheduled (%1)").arg(taskId);
}

class SubmissionTest : public MailboxBackendTest
{};

TEST_P(SubmissionTest, AClientMessageBecomesOneMailingDueAtOnceAndIsConfirmed)
{
    AddAnn(database(), 1);
    SmtpSink sink;
    const Clock::Override clock(kNow);
    ListWorkFixture pass(database(), data, MailboxList(data, sink.port()));
    FakeMailbox& mailbox = pass.Mailbox(Transport::Pop3, {ClientMessage()});

    ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));

    const std::vector<TaskRow> rows = Tasks(database());
    ASSERT_EQ(rows.size(), 1u);
    const TaskRow& task = rows[0];
    EXPECT_TRUE(QRegularExpression(U("^[0-9A-F]+$")).match(task.TASKID).hasMatch())
        << task.TASKID.toStdString();
    EXPECT_EQ(task.LISTID, U("L1"));
    EXPECT_EQ(task.USERID, U("U1"));
    EXPECT_EQ(task.STATUS, 0);
    EXPECT_EQ(task.RECIPS + task.SENT + task.ERRORS, 0);
    EXPECT_EQ(task.SEND_DATE, kNow.toSecsSinceEpoch());
    EXPECT_EQ(task.START_DATE, 0);
    EXPECT_EQ(task.END_DATE, 0);
    EXPECT_EQ(task.SUBJECT, kSubject);
    EXPECT_EQ(task.MSGDESC, U("Message received from ann@example.com"));
    EXPECT_EQ(task.RECIPIENT, QString());
    // The whole message as it was fetched is the mailing's file.
    EXPECT_EQ(ReadBytes(data.Path(U("send/%1.eml").arg(task.TASKID))), mailbox.FetchWhole(0)->GetMime());

    EXPECT_EQ(pass.session().DeletionQueue(), QStringList{U("uid-1")});
    EXPECT_EQ(pass.session().SessionTasks(), QStringList{task.TASKID});
    EXPECT_EQ(
        pass.reporter.lines,
        (QStringList{kScheduled, U("\"Jazz News\" Send Message confirmation message to ann@example.com")}));

    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, QStringList{U("ann@example.com")});
    const ReadMessage read = ReadWithPython(QByteArray(received[0].message).replace("\n", "\r\n"));
    EXPECT_EQ(read.headers[U("subject")].toString(), U("Your mailing to Jazz News has been received"));
    EXPECT_TRUE(QString::fromUtf8(read.Find(U("text/plain"))->content).contains(U("\"Spring concert\"")));
    EXPECT_FALSE(pass.session().IsSmtpConnected());
}

TEST_P(SubmissionTest, AMessageReadAgainWhileItsMailingStandsBecomesNoSecondMailing)
{
    AddAnn(database(), 0);
    for (const Transport transport : {Transport::Pop3, Transport::Imap}) {
        SCOPED_TRACE(transport == Transport::Pop3 ? "POP3" : "IMAP");
        const QByteArray message = ClientMessage(transport == Transport::Pop3 ? "pop" : "imap");
        QString taskId;
        {
            // The pass ends before the message has left: a crash before the POP3 session ended.
            ListWorkFixture pass(database(), data, MailboxList(data, 0));
            pass.Mailbox(transport, {message});
            std::set<QString> before;
            for (const TaskRow& task : Tasks(database()))
                before.insert(task.TASKID);
            ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
            for (const TaskRow& task : Tasks(database()))
                if (!before.count(task.TASKID))
                    taskId = task.TASKID;
            ASSERT_FALSE(taskId.isEmpty());
        }
        const std::size_t mailings = Tasks(database()).size();

        // Read again while waiting, and again after its mailing has run.
        for (const std::int32_t sent : {0, 12}) {
            if (sent)
                SetTask(database(), taskId, storage::TaskStatus::Finished, kNow.toSecsSinceEpoch(), sent);
            ListWorkFixture again(database(), data, MailboxList(data, 0));
            FakeMailbox& mailbox = again.Mailbox(transport, {message});
            ASSERT_TRUE(service::SubmitListMessage(again.work(), kAnn, kSubject, 0));
            EXPECT_EQ(Tasks(database()).size(), mailings);
            EXPECT_EQ(again.reporter.lines, QStringList{AlreadyScheduled(taskId)});
            EXPECT_EQ(mailbox.finished, std::vector<int>{0});
            EXPECT_EQ(again.session().SessionTasks(), QStringList());
        }
    }
}

TEST_P(SubmissionTest, AFailedMoveLeavesTheMailingStandingAndTheMessageIsMovedWhenReadAgain)
{
    AddAnn(database(), 0);
    ListWorkFixture pass(database(), data, MailboxList(data, 0));
    pass.Mailbox(Transport::Imap, {ClientMessage()}).moveFails = true;

    EXPECT_FALSE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
    ASSERT_EQ(Tasks(database()).size(), 1u);
    const QString moveFailed =
        U("\"Jazz News\" Move IMAP failed! (Spring concert) received from ann@example.com");
    EXPECT_EQ(pass.reporter.lines, (QStringList{kScheduled, moveFailed}));
    EXPECT_EQ(pass.reporter.lastError, moveFailed);

    ListWorkFixture again(database(), data, MailboxList(data, 0));
    FakeMailbox& mailbox = again.Mailbox(Transport::Imap, {ClientMessage()});
    EXPECT_TRUE(service::SubmitListMessage(again.work(), kAnn, kSubject, 0));
    EXPECT_EQ(mailbox.moved, std::vector<int>{0});
    EXPECT_EQ(Tasks(database()).size(), 1u);
}

// A mailing cancelled before it started (in the main program) is still the message's one mailing: read
// again, the message leaves the mailbox and no second mailing is made.
TEST_P(SubmissionTest, AMailingCancelledBeforeItStartedStaysTheMessagesOneMailing)
{
    AddAnn(database(), 0);
    ListWorkFixture pass(database(), data, MailboxList(data, 0));
    pass.Mailbox(Transport::Pop3, {ClientMessage()});
    ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
    const QString cancelled = pass.session().SessionTasks().value(0);
    SetTask(database(), cancelled, storage::TaskStatus::Finished, 0, 0);

    ListWorkFixture next(database(), data, MailboxList(data, 0));
    next.Mailbox(Transport::Pop3, {ClientMessage()});
    ASSERT_TRUE(service::SubmitListMessage(next.work(), kAnn, kSubject, 0));
    EXPECT_TRUE(next.session().SessionTasks().isEmpty());
    ASSERT_EQ(Tasks(database()).size(), 1u);
    EXPECT_EQ(Tasks(database()).front().STATUS, 2);
}

TEST_P(SubmissionTest, TwoMessagesWithinOneTickOfTheClockBecomeTwoMailings)
{
    AddAnn(database(), 0);
    const Clock::Override clock(kNow);
    ListWorkFixture pass(database(), data, MailboxList(data, 0));
    pass.Mailbox(Transport::Pop3, {ClientMessage("a"), ClientMessage("b")});
    ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
    ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 1));

    const QStringList ids = pass.session().SessionTasks();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(Tasks(database()).size(), 2u);
    EXPECT_TRUE(ReadBytes(data.Path(U("send/%1.eml").arg(ids[0]))).contains("<a@example.com>"));
    EXPECT_TRUE(ReadBytes(data.Path(U("send/%1.eml").arg(ids[1]))).contains("<b@example.com>"));
}

TEST_P(SubmissionTest, ASubjectLongerThanItsColumnIsShortenedRatherThanLost)
{
    AddAnn(database(), 0);
    ListWorkFixture pass(database(), data, MailboxList(data, 0));
    pass.Mailbox(Transport::Pop3, {ClientMessage()});
    // The character at the column's end takes two UTF-16 units and is not cut in half.
    const QString subject = QString(249, QLatin1Char('x')) + U("😀") + QString(50, QLatin1Char('y'));

    ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, subject, 0));
    const std::vector<TaskRow> rows = Tasks(database());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].SUBJECT, QString(249, QLatin1Char('x')));
}

INSTANTIATE_TEST_SUITE_P(Backends, SubmissionTest, kAllBackends, BackendName);

TEST(Submission, ANoteIsKeptWhileItsMessageIsSeenAndForgottenThirtyDaysAfter)
{
    MailboxDataFolder data;
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    AddAnn(*database.connection, 0);
    const auto pass = [&] {
        auto work = std::make_unique<ListWorkFixture>(*database.connection, data, MailboxList(data, 0));
        EXPECT_TRUE(service::LoadListClients(work->work()));
        work->Mailbox(Transport::Pop3, {ClientMessage()});
        return work;
    };
    const QDir notes(data.Path(U("received")));
    const auto age = [&](const QString& note, int days) {
        QFile file(notes.filePath(note));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
    };

    ASSERT_TRUE(service::SubmitListMessage(pass()->work(), kAnn, kSubject, 0));
    const QStringList written = notes.entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    WriteBytes(notes.filePath(U("L2-") + written[0].mid(3)), "5A6B");
    age(U("L2-") + written[0].mid(3), 40);

    // Seen again within the 30 days: known, and its note renewed.
    age(written[0], 29);
    const auto again = pass();
    ASSERT_TRUE(service::SubmitListMessage(again->work(), kAnn, kSubject, 0));
    EXPECT_EQ(again->reporter.lines.size(), 1);
    EXPECT_GT(QFileInfo(notes.filePath(written[0])).lastModified(), QDateTime::currentDateTime().addDays(-1));

    // Not seen for longer: forgotten when the list's clients are loaded; another list's note stays.
    age(written[0], 31);
    pass();
    EXPECT_EQ(notes.entryList(QDir::Files), QStringList{U("L2-") + written[0].mid(3)});
}

TEST(Submission, ARowTheDatabaseRefusesKeepsTheMessageUntilItCanBeStored)
{
    MailboxDataFolder data;
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    db::Connection& connection = *database.connection;
    AddAnn(connection, 0);
    connection.Execute(U("CREATE TRIGGER refuse_tasks BEFORE INSERT ON \"TAVO9_TASKS\" "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    ListWorkFixture pass(connection, data, MailboxList(data, 0));
    FakeMailbox& refused = pass.Mailbox(Transport::Pop3, {ClientMessage()});
    EXPECT_FALSE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
    const QString failed =
        U("\"Jazz News\" Save and Schedule failed! (Spring concert) received from ann@example.com");
    EXPECT_EQ(pass.reporter.lines, QStringList{failed});
    EXPECT_EQ(pass.reporter.lastError, failed);
    EXPECT_EQ(refused.finished, std::vector<int>());
    EXPECT_EQ(pass.session().DeletionQueue(), QStringList());
    EXPECT_EQ(Tasks(connection).size(), 0u);
    const QStringList leftOver = QDir(data.Path(U("send"))).entryList(QDir::Files);
    ASSERT_EQ(leftOver.size(), 1);

    connection.Execute(U("DROP TRIGGER refuse_tasks"));
    ListWorkFixture next(connection, data, MailboxList(data, 0));
    FakeMailbox& stored = next.Mailbox(Transport::Pop3, {ClientMessage()});
    ASSERT_TRUE(service::SubmitListMessage(next.work(), kAnn, kSubject, 0));
    EXPECT_EQ(stored.finished, std::vector<int>{0});
    const std::vector<TaskRow> rows = Tasks(connection);
    ASSERT_EQ(rows.size(), 1u);
    // Taken up under the TASKID it had.
    EXPECT_EQ(rows[0].TASKID + U(".eml"), leftOver[0]);
    EXPECT_EQ(QDir(data.Path(U("send"))).entryList(QDir::Files), leftOver);
}

TEST(Submission, NothingIsTouchedWhenTheTasksCannotBeReadOrTheMessageNotFetched)
{
    MailboxDataFolder data;
    TestDatabase noTables = MakeTestDatabase(Backend::Embedded);
    ListWorkFixture down(*noTables.connection, data, MailboxList(data, 0));
    FakeMailbox& untouched = down.Mailbox(Transport::Imap, {ClientMessage()});
    EXPECT_FALSE(service::SubmitListMessage(down.work(), kAnn, kSubject, 0));
    EXPECT_EQ(untouched.fetches, 0);

    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    ListWorkFixture pass(*database.connection, data, MailboxList(data, 0));
    FakeMailbox& mailbox = pass.Mailbox(Transport::Imap, {ClientMessage()});
    mailbox.unfetchable = {0};
    EXPECT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
    EXPECT_EQ(mailbox.finished, std::vector<int>());
    EXPECT_EQ(Tasks(*database.connection).size(), 0u);
    EXPECT_EQ(pass.reporter.lines, QStringList());
}

// The POP3 mailbox of a real server as the session reads it: the same bytes at every reading.
class SessionPop3Mailbox final : public service::Mailbox
{
public:
    explicit SessionPop3Mailbox(mail::CMailSession& session)
        : m_session(session), m_headers(session.GetAllHeaders(2))
    {}
    int count() const { return m_headers ? m_headers->MessageCount() : -1; }
    Transport transport() const override { return Transport::Pop3; }
    std::unique_ptr<mail::KitEmail> Header(int position) const override
    {
        return m_headers->GetEmail(position);
    }
    std::unique_ptr<mail::KitEmail> FetchWhole(int position) override
    {
        const auto header = Header(position);
        return header ? m_session.GetFullEmail(*header) : nullptr;
    }
    bool Finish(int position) override
    {
        const auto header = Header(position);
        if (!header)
            return false;
        m_session.DeletionQueue() << header->Uidl();
        return true;
    }

private:
    mail::CMailSession& m_session;
    std::unique_ptr<mail::KitEmailBundle> m_headers;
};

TEST(Submission, ThroughARealPop3MailboxAMessageLeftOnTheServerByACrashIsKnownAgain)
{
    DovecotServer& dovecot = DovecotServer::Shared().Trusted();
    const TestAccount account = dovecot.NewAccount();
    dovecot.Deliver(account, ClientMessage());
    MailboxDataFolder data;
    TestDatabase database = DatabaseWithTables(Backend::Embedded);
    AddAnn(*database.connection, 0);
    storage::CListRecord list = MailboxList(data, 0);
    list.pop.server = U(kMailHost);
    list.pop.port = dovecot.pop3Port();
    list.pop.user = account.user;
    list.pop.password = account.password;
    list.pop.timeout = 10;

    {
        ListWorkFixture pass(*database.connection, data, list);
        SessionPop3Mailbox mailbox(pass.session());
        ASSERT_EQ(mailbox.count(), 1);
        pass.work().mailbox = &mailbox;
        ASSERT_TRUE(service::SubmitListMessage(pass.work(), kAnn, kSubject, 0));
        pass.session().Pop3EndSession(); // gone before the deletion
    }
    ASSERT_EQ(dovecot.Messages(account).size(), 1u);
    const std::vector<TaskRow> rows = Tasks(*database.connection);
    ASSERT_EQ(rows.size(), 1u);

    ListWorkFixture again(*database.connection, data, list);
    SessionPop3Mailbox mailbox(again.session());
    ASSERT_EQ(mailbox.count(), 1);
    again.work().mailbox = &mailbox;
    ASSERT_TRUE(service::SubmitListMessage(again.work(), kAnn, kSubject, 0));
    EXPECT_EQ(again.reporter.lines, QStringList{AlreadyScheduled(rows[0].TASKID)});
    ASSERT_TRUE(again.session().DeleteMultiple(again.session().DeletionQueue()));
    again.session().Pop3EndSession();
    EXPECT_EQ(dovecot.Messages(account).size(), 0u);
    EXPECT_EQ(Tasks(*database.connection).size(), 1u);
}

} // namespace
} // namespace calvetta::testing
