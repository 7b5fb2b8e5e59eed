// What the mailbox tests share: a mailbox that holds messages in memory and records how they leave it,
// a reporter that records the logs and the command-file keys, a stop check that answers by a rule, a
// classifier that answers what the test says, and a ListWork over a data folder and a database of
// either back end, as a synchronisation pass would hand one to the rules.
#pragma once

#include "mail/compose/mail_session.h"
#include "service/mailbox/mailbox.h"
#include "service/mailbox/pass_context.h"
#include "service/mailing/mailing_fixture.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "support/test_database.h"

#include <functional>
#include <set>
#include <vector>

#include <QDir>

namespace calvetta::testing {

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

// Messages in memory. Finish records the position (POP3: queued; IMAP: moved) and Claim the claim, unless
// the test makes them fail; FetchWhole can be made to fail for some positions.
class FakeMailbox final : public service::Mailbox
{
public:
    explicit FakeMailbox(service::Transport transport, std::vector<QByteArray> sources = {})
        : m_transport(transport), m_sources(std::move(sources))
    {}

    int Add(const QByteArray& source)
    {
        m_sources.push_back(source);
        return static_cast<int>(m_sources.size()) - 1;
    }

    service::Transport transport() const override { return m_transport; }
    std::unique_ptr<mail::KitEmail> Header(int position) const override
    {
        if (position < 0 || position >= static_cast<int>(m_sources.size()))
            return nullptr;
        auto email = std::make_unique<mail::KitEmail>();
        email->SetFromMimeText(m_sources[static_cast<std::size_t>(position)]);
        email->SetUidl(QStringLiteral("uidl-%1").arg(position));
        email->SetImapUid(static_cast<quint32>(position + 1));
        return email;
    }
    std::unique_ptr<mail::KitEmail> FetchWhole(int position) override
    {
        ++fetches;
        if (unfetchable.contains(position))
            return nullptr;
        return Header(position);
    }
    bool Finish(int position) override
    {
        if (unfinishable.contains(position))
            return false;
        if (onFinish)
            onFinish(position);
        finished.push_back(position);
        return true;
    }
    // IMAP's first half of a move; a position that cannot be finished cannot be claimed either.
    bool Claim(int position) override
    {
        if (m_transport == service::Transport::Pop3)
            return true;
        if (unfinishable.contains(position))
            return false;
        claimed.insert(position);
        return true;
    }
    bool Claimed(int position) const override { return claimed.contains(position); }

    bool Finished(int position) const
    {
        return std::find(finished.begin(), finished.end(), position) != finished.end();
    }

    std::set<int> unfetchable, unfinishable, claimed;
    std::function<void(int)> onFinish; // what the test sees at the moment a message leaves
    std::vector<int> finished;
    int fetches = 0;

private:
    service::Transport m_transport;
    std::vector<QByteArray> m_sources;
};

struct SyncEntry
{
    QString listId, action, address, detail;
    bool operator==(const SyncEntry&) const = default;
};

// Records everything the pass reports, and answers the stop check by a rule of the test.
class RecordingReporter final : public service::PassReporter, public service::StopSignal
{
public:
    std::function<bool(int call)> stopWhen = [](int) { return false; };

    void Log(const QString& text) override { lines << text; }
    void WriteLastError(const QString& text) override { lastErrors << text; }
    void WriteCurrentJob(const QString& list, const QString& subject) override
    {
        jobs << list + QStringLiteral(" / ") + subject;
    }
    void SyncLog(const QString& listId, const QString& action, const QString& address,
                 const QString& detail) override
    {
        sync.push_back({listId, action, address, detail});
    }
    bool StopRequested() override
    {
        ++stopChecks;
        stopped = stopped || stopWhen(stopChecks);
        return stopped;
    }
    bool MachineGoingDown() override { return false; }

    bool Logged(const QString& line) const { return lines.contains(line); }
    QString LastError() const { return lastErrors.isEmpty() ? QString() : lastErrors.last(); }

    QStringList lines, lastErrors, jobs;
    std::vector<SyncEntry> sync;
    int stopChecks = 0;
    bool stopped = false;
};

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

    bool examines = true;
    int type = 0;
    QString address;
    int examined = 0;
};

// A list's part of a pass, as the rules get it: the list of MemberList() with its member table and
// the fixed tables in a fresh database, a data folder with the service's folders, the settings'
// defaults and an empty blacklist. `work.mailbox` points at `mailbox`.
class ListWorkFixture
{
public:
    explicit ListWorkFixture(Backend backend = Backend::Embedded,
                             service::Transport transport = service::Transport::Pop3)
        : database(MakeTestDatabase(backend)), mailbox(transport),
          list(MemberList()), pass{data.Path(), {}, *database.connection, {}, reporter, reporter},
          work{pass, list, session, classifier, {}, {}, &mailbox}
    {
        for (const char* folder : {"spool", "sync", "archive", "default"})
            QDir(data.Path()).mkpath(QLatin1String(folder));
        storage::CreateFixedTables(*database.connection);
        storage::Database::CreateTable(*database.connection, kMemberTable);
        list.main.active = 1;
        list.subscribeKeyword = QStringLiteral("subscribe");
        list.removeKeyword = QStringLiteral("unsubscribe");
        InitSession();
    }

    db::Connection& connection() { return *database.connection; }

    // Points the list's mailbox at the account (IMAP or POP3, plain) and sets the session up again.
    void UseMailbox(const TestAccount& account, quint16 port, bool imap)
    {
        list.pop.server = QLatin1String(kMailHost);
        list.pop.port = port;
        list.pop.user = account.user;
        list.pop.password = account.password;
        list.pop.imap = imap;
        list.pop.timeout = 10;
        InitSession();
    }
    // Sends the list's mail to the port on loopback, without a login.
    void UseSmtp(quint16 port)
    {
        list.smtp.server = QLatin1String(kMailHost);
        list.smtp.port = port;
        list.smtp.mode = static_cast<std::int32_t>(storage::SmtpMode::Login);
        list.smtp.timeout = 10;
        InitSession();
    }
    void InitSession() { session.Init(&list, QStringLiteral("localhost"), QStringLiteral("none"), false); }

    // The member's status, or -1 when the address has no row.
    int MemberStatusOf(const QString& address)
    {
        storage::Database members(connection());
        int status = -1;
        return members.GetMemberStatus(kMemberTable, address, status) ? status : -1;
    }

    // The lines of one of the list's spool files ("send.sub", "dopt.sub", "send.rem", "error", ...).
    QStringList Spool(const char* kind) const
    {
        storage::CStringArrayFile file;
        file.Load(
            data.Path(QStringLiteral("spool/%1.%2.spool").arg(list.main.identifier, QLatin1String(kind))),
            storage::CStringArrayFile::AfterLoad::Keep);
        return file.entries();
    }

    void AddClient(const QString& address, const QString& sendPassword, const QString& testPassword,
                   const QString& id = QStringLiteral("C1"))
    {
        work.clients.push_back({id, address, sendPassword, testPassword, {}});
    }

    DataFolder data;
    TestDatabase database;
    RecordingReporter reporter;
    FakeClassifier classifier;
    FakeMailbox mailbox;
    storage::CListRecord list;
    mail::CMailSession session;
    service::MailboxPass pass;
    service::ListWork work;
};

} // namespace calvetta::testing
