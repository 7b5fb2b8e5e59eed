// What the mailbox tests share: a data folder with the shipped client messages, a mailbox of given
// messages that behaves as either transport does (and fails where a test says), a reporter that records
// the log, the command file and the sync logs and answers the stop check, a classifier that answers what
// the test says, and one list's work of a pass over a database under test.
#pragma once

#include "mail/compose/mail_session.h"
#include "mail/kit/kit_email.h"
#include "service/mailbox/pass_context.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "storage/string_array_file.h"
#include "support/mail_servers.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

#include <QDir>
#include <QFile>

namespace calvetta::testing {

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The address of the client in the tests that have one.
inline const QString kClient = QStringLiteral("carla@example.org");

// A plain message as a sender's program would write it.
inline QByteArray SimpleMessage(const QString& from, const QString& subject, const QString& body = {},
                                const QString& to = QStringLiteral("jazz@example.org"))
{
    return QStringLiteral("From: %1\r\nTo: %2\r\nSubject: %3\r\nDate: Tue, 5 Mar 2024 09:30:00 +0100\r\n"
                          "Message-ID: <%4@example.net>\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\n%5\r\n")
        .arg(from, to, subject, QString::number(qHash(from + subject)), body)
        .toUtf8();
}

// A short delivery status notification of the kind Postfix sends, for a member whose mailbox is gone.
inline QByteArray ShortBounce(const QString& to, const QString& member)
{
    return QStringLiteral(
               "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\nTo: %1\r\n"
               "Subject: Undelivered Mail Returned to Sender\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
               "--B\r\nContent-Type: text/plain\r\n\r\n<%2>: host mx.example.net said: 550 5.1.1 "
               "User unknown\r\n\r\n--B\r\nContent-Type: message/delivery-status\r\n\r\n"
               "Reporting-MTA: dns; mx.example.net\r\n\r\nFinal-Recipient: rfc822; %2\r\n"
               "Action: failed\r\nStatus: 5.1.1\r\n\r\n--B--\r\n")
        .arg(to, member)
        .toUtf8();
}

// Lines for a failure message.
inline std::string Dump(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The data folder as the setup leaves it, with the shipped messages in default/.
class MailboxDataFolder
{
public:
    MailboxDataFolder()
    {
        for (const char* sub : {"default", "temp", "send", "spool", "pickup"})
            EXPECT_TRUE(QDir().mkpath(m_folder.Path(U(sub))));
        for (const char* name : {"initclient.msg9", "confirmation.msg9", "subscribe.msg9",
                                 "subscribedopt.msg9", "remove.msg9", "error.msg9"})
            QFile::copy(U(CALVETTA_PROGRAM_FOLDER "/default/") + U(name),
                        m_folder.Path(U("default/") + U(name)));
    }
    // The folder itself ends with a slash, as DATADIR does.
    QString Path(const QString& name = {}) const { return m_folder.Path(name); }

private:
    TempFolder m_folder;
};

// A mailbox holding the messages given, as either transport hands them out. POP3 gives each message its
// UIDL ("uid-1" for the first) and queues it for deletion in the session; IMAP gives each its UID and
// moves it at once, unless the test makes the move fail.
class FakeMailbox final : public service::Mailbox
{
public:
    FakeMailbox(service::Transport transport, mail::CMailSession& session, std::vector<QByteArray> messages)
        : m_transport(transport), m_session(session), m_messages(std::move(messages))
    {}

    bool moveFails = false;
    std::set<int> unfetchable; // positions whose whole message cannot be fetched

    service::Transport transport() const override { return m_transport; }

    std::unique_ptr<mail::KitEmail> Header(int position) const override { return Email(position); }

    std::unique_ptr<mail::KitEmail> FetchWhole(int position) override
    {
        ++fetches;
        return unfetchable.count(position) ? nullptr : Email(position);
    }

    bool Finish(int position) override
    {
        if (position < 0 || position >= static_cast<int>(m_messages.size()))
            return false;
        if (m_transport == service::Transport::Pop3) {
            m_session.DeletionQueue() << Uidl(position);
        } else {
            if (moveFails)
                return false;
            moved.push_back(position);
        }
        if (onFinish)
            onFinish(position);
        finished.push_back(position);
        return true;
    }

    // IMAP's first half of a move, the copy; it fails when the move does.
    bool Claim(int position) override
    {
        if (m_transport == service::Transport::Pop3)
            return true;
        if (moveFails || position < 0 || position >= static_cast<int>(m_messages.size()))
            return false;
        claimed.insert(position);
        return true;
    }
    bool Claimed(int position) const override { return claimed.count(position) != 0; }

    // Adds a message at the end; its position is returned.
    int Add(QByteArray message)
    {
        m_messages.push_back(std::move(message));
        return static_cast<int>(m_messages.size()) - 1;
    }
    bool Finished(int position) const
    {
        return std::find(finished.begin(), finished.end(), position) != finished.end();
    }

    static QString Uidl(int position) { return QStringLiteral("uid-%1").arg(position + 1); }

    std::vector<int> finished; // positions, in the order they left (POP3: queued)
    std::vector<int> moved;
    std::set<int> claimed;
    std::function<void(int)> onFinish; // what the test sees at the moment a message leaves
    int fetches = 0;

private:
    std::unique_ptr<mail::KitEmail> Email(int position) const
    {
        if (position < 0 || position >= static_cast<int>(m_messages.size()))
            return nullptr;
        auto email = std::make_unique<mail::KitEmail>();
        if (!email->SetFromMimeText(m_messages[position]))
            return nullptr;
        if (m_transport == service::Transport::Pop3)
            email->SetUidl(Uidl(position));
        else
            email->SetImapUid(static_cast<quint32>(position + 1));
        return email;
    }

    service::Transport m_transport;
    mail::CMailSession& m_session;
    std::vector<QByteArray> m_messages;
};

class RecordingReporter final : public service::PassReporter, public service::StopSignal
{
public:
    void Log(const QString& text) override { lines << text; }
    void WriteLastError(const QString& text) override
    {
        lastError = text;
        lastErrors << text;
    }
    void WriteCurrentJob(const QString& list, const QString& subject) override
    {
        jobs << list + QLatin1Char('/') + subject;
    }
    void SyncLog(const QString& listId, const QString& action, const QString& address,
                 const QString& detail) override
    {
        syncLines << QStringList{listId, action, address, detail}.join(QLatin1Char('|'));
    }
    // True once `stop` is set or `stopWhen` answers true for the n-th check (from 1); it stays true.
    bool StopRequested() override
    {
        ++stopChecks;
        stop = stop || (stopWhen && stopWhen(stopChecks));
        return stop;
    }
    bool MachineGoingDown() override { return false; }
    bool Cancelled() override { return false; }

    bool Logged(const QString& line) const { return lines.contains(line); }

    bool stop = false;
    std::function<bool(int call)> stopWhen;
    int stopChecks = 0;
    QStringList lines;
    QString lastError;
    QStringList lastErrors; // every one written, " " included
    QStringList jobs;
    QStringList syncLines;
};

// Finds no returned mail unless a test says what it finds.
class FakeClassifier final : public service::ReturnedMailClassifier
{
public:
    bool ExamineEmail(const mail::KitEmail&) override
    {
        ++examined;
        return examines;
    }
    int BounceType() const override { return type; }
    QString BounceAddress() const override { return address; }

    bool examines = false;
    int type = 0;
    QString address;
    int examined = 0;
};

// A list whose responses go to the SMTP server on the port, or into pickup/ of the data folder when the
// port is 0. Its custom fields are First and City.
inline storage::CListRecord MailboxList(const MailboxDataFolder& data, quint16 smtpPort)
{
    storage::CListRecord list;
    list.main.identifier = U("L1");
    list.main.name = U("Jazz News");
    list.main.address = U("jazz@example.org");
    list.main.adminAddress = U("help@example.org");
    list.main.friendlyName = U("Jazz Club");
    list.main.active = 1;
    list.memberTable = U("TAVO_L1");
    list.subscribeKeyword = U("subscribe");
    list.removeKeyword = U("unsubscribe");
    list.ext.fieldCount = 2;
    list.ext.fieldNames = QStringList{U("First"), U("City")};
    list.smtp.charset = U("utf-8");
    list.smtp.timeout = 5;
    list.pop.timeout = 10; // a pass's session waits as long as the mailbox's time-out says
    if (smtpPort != 0) {
        list.smtp.server = U("127.0.0.1");
        list.smtp.port = smtpPort;
        list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::Login);
    } else {
        list.smtp.server = data.Path(U("pickup"));
        list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::PickupFolder);
    }
    return list;
}

// A list row as the setup stores it for a list whose mailbox is the account on the shared Dovecot (IMAP or
// POP3, plain) and whose responses go to the SMTP port on loopback: double opt-in, every response on,
// other mail deleted, its member table TAVO_<id>.
inline storage::ListRow DovecotListRow(const QString& id, const QString& name, const TestAccount& account,
                                       bool imap, quint16 smtpPort)
{
    DovecotServer& dovecot = DovecotServer::Shared();
    storage::ListRow row;
    row.LISTID = id;
    row.LISTNAME = name;
    row.LISTEMAIL = account.address;
    row.LISTADMINEMAIL = U("admin@example.org");
    row.LISTACTIVE = 1;
    row.LISTDOPT = 1;
    row.WELCOMEENABLE = row.BYEENABLE = row.ERRORENABLE = 1;
    row.DBTABLE = U("TAVO_") + id;
    row.SUBJECTADD = U("subscribe");
    row.SUBJECTREMOVE = U("unsubscribe");
    row.SMTPSERVER = QLatin1String(kMailHost);
    row.SMTPPORT = smtpPort;
    row.SMTPTIMEOUT = 30;
    row.POPSERVER = QLatin1String(kMailHost);
    row.POPPORT = imap ? dovecot.imapPort() : dovecot.pop3Port();
    row.POPAUTH = imap ? 2 : 0;
    row.POPUSER = account.user;
    row.POPPASS = account.password;
    row.POPTIMEOUT = 30;
    row.REMOVEMSG = static_cast<std::int32_t>(storage::OtherMail::Delete);
    return row;
}

// The same list under the short name that the log lines of the session and rule tests give it.
inline storage::CListRecord JazzList(const MailboxDataFolder& data)
{
    storage::CListRecord list = MailboxList(data, 0);
    list.main.name = U("Jazz");
    return list;
}

// One list's work of a pass, with the session set up as the pass sets it up.
class ListWorkFixture
{
public:
    ListWorkFixture(db::Connection& database, const MailboxDataFolder& data, storage::CListRecord list,
                    service::MailboxSettings settings = {})
        : m_list(std::move(list)), m_pass{data.Path(), std::move(settings), database, {}, reporter, reporter,
                                          m_kept}
    {
        m_session.Init(&m_list, U("client.example"), m_pass.settings.mailing.messageId, false);
        m_work = std::make_unique<service::ListWork>(
            service::ListWork{m_pass, m_list, m_session, classifier, {}, {}, nullptr});
    }

    // A mailbox of the messages for the work; it replaces one given before.
    FakeMailbox& Mailbox(service::Transport transport, std::vector<QByteArray> messages)
    {
        m_mailbox = std::make_unique<FakeMailbox>(transport, m_session, std::move(messages));
        m_work->mailbox = m_mailbox.get();
        return *m_mailbox;
    }

    service::ListWork& work() { return *m_work; }
    storage::CListRecord& list() { return m_list; }
    mail::CMailSession& session() { return m_session; }
    service::MailboxPass& pass() { return m_pass; }

    // Points the list's mailbox at the account on loopback (IMAP or POP3, plain) and sets the session up
    // again, as the pass would for that list.
    void UseMailbox(const TestAccount& account, quint16 port, bool imap)
    {
        m_list.pop.server = QLatin1String(kMailHost);
        m_list.pop.port = port;
        m_list.pop.user = account.user;
        m_list.pop.password = account.password;
        m_list.pop.imap = imap;
        m_session.Init(&m_list, U("client.example"), m_pass.settings.mailing.messageId, false);
    }

    // The member's status in the list's table, or -1 when the address has no row.
    int MemberStatusOf(const QString& address)
    {
        storage::Database members(m_pass.database);
        int status = -1;
        return members.GetMemberStatus(m_list.memberTable, address, status) ? status : -1;
    }
    void AddMember(const QString& address, storage::MemberStatus status)
    {
        storage::Database::CreateTable(m_pass.database, m_list.memberTable);
        storage::Database members(m_pass.database);
        EXPECT_TRUE(members.SetMemberStatus(m_list.memberTable, address, status, 0));
    }
    // The entries of one of the list's spool files ("send.sub", "dopt.sub", "send.rem", "error", ...).
    QStringList Spool(const char* kind) const
    {
        storage::CStringArrayFile file;
        file.Load(m_pass.dataFolder + U("spool/%1.%2.spool").arg(m_list.main.identifier, QLatin1String(kind)),
                  storage::CStringArrayFile::AfterLoad::Keep);
        return file.entries();
    }
    QString SpoolPath(const char* kind) const
    {
        return m_pass.dataFolder + U("spool/%1.%2.spool").arg(m_list.main.identifier, QLatin1String(kind));
    }
    void WriteSpool(const char* kind, const QStringList& entries) const
    {
        storage::CStringArrayFile file;
        file.SetEntries(entries);
        EXPECT_TRUE(file.Save(SpoolPath(kind)));
    }
    // Sends the list's mail to another port on loopback, as a later pass would after a change.
    void UseSmtpPort(quint16 port)
    {
        m_list.smtp.server = U("127.0.0.1");
        m_list.smtp.port = port;
        m_list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::Login);
        m_session.Init(&m_list, U("client.example"), m_pass.settings.mailing.messageId, false);
    }
    void AddClient(const QString& address, const QString& sendPassword, const QString& testPassword)
    {
        m_work->clients.push_back({U("C1"), address, sendPassword, testPassword, {}});
    }

    RecordingReporter reporter;
    FakeClassifier classifier;

private:
    storage::CListRecord m_list;
    mail::CMailSession m_session;
    service::KeptRequests m_kept;
    service::MailboxPass m_pass;
    std::unique_ptr<service::ListWork> m_work;
    std::unique_ptr<FakeMailbox> m_mailbox;
};

// A new database of the back end with the system's fixed tables.
inline TestDatabase DatabaseWithTables(Backend backend)
{
    TestDatabase database = MakeTestDatabase(backend);
    EXPECT_TRUE(storage::CreateFixedTables(*database.connection));
    return database;
}

struct MailboxWorldParts
{
    explicit MailboxWorldParts(Backend backend) : database(DatabaseWithTables(backend)) {}
    db::Connection& connection() { return *database.connection; }

    TestDatabase database;
    MailboxDataFolder data;
};

// One list's work with a database and a data folder of its own: MailboxList sending to the SMTP port
// (0: into the pickup folder), its member table made.
class MailboxWorld : public MailboxWorldParts, public ListWorkFixture
{
public:
    explicit MailboxWorld(quint16 smtpPort = 0, Backend backend = Backend::Embedded,
                          service::MailboxSettings settings = {})
        : MailboxWorldParts(backend),
          ListWorkFixture(*database.connection, data, MailboxList(data, smtpPort), std::move(settings))
    {
        EXPECT_TRUE(storage::Database::CreateTable(connection(), list().memberTable));
    }
};

// A test on each database back end, with the fixed tables and a data folder.
class MailboxBackendTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { m_database = DatabaseWithTables(GetParam()); }
    db::Connection& database() { return *m_database.connection; }

    MailboxDataFolder data;

private:
    TestDatabase m_database;
};

} // namespace calvetta::testing
