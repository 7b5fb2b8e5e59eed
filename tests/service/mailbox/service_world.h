// The real service program at work on a data folder of its own: a database with one list and one
// client, the list's mailbox on the shared Dovecot (over POP3 or IMAP), its SMTP server an smtp-sink,
// and `tavosvc -console` started, commanded, killed and started again as an administrator would.
#pragma once

#include "mail/kit/kit_imap.h"
#include "mailbox_fixture.h"
#include "platform/profile.h"
#include "service/mailbox/address_tags.h"
#include "storage/command_file.h"
#include "storage/list_record.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

namespace calvetta::testing {

// Far longer than anything here takes; a guard against a hang, not a measure of speed.
constexpr int kPatienceMs = 120000;

inline const QString kMemberTable = QStringLiteral("TAVO_L1"); // the list's, by DovecotListRow
inline const QString kSendPassword = QStringLiteral("pw-send");
inline const QString kTestPassword = QStringLiteral("pw-test");

// A loopback port that nobody listens on.
inline quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

inline QString ReadUtf16File(const QString& path)
{
    QByteArray bytes = ReadBytes(path);
    if (bytes.startsWith("\xff\xfe"))
        bytes.remove(0, 2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

class ServiceWorld
{
public:
    // `root` holds the documents and data folders; by default a temporary folder of the world's own.
    explicit ServiceWorld(bool imap, QString root = {})
        : m_imap(imap), m_root(root.isEmpty() ? m_folder.Path() : std::move(root)),
          m_database(MakeTestDatabase(Backend::Embedded))
    {
        m_account = Dovecot().NewAccount();
        for (const char* folder : {"logs", "sync", "spool", "send", "temp", "archive", "response"})
            QDir(Data()).mkpath(QLatin1String(folder));
        CopyDefaults();
        QDir().mkpath(QFileInfo(LocalSettings()).absolutePath());
        Profile local(LocalSettings());
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), Data());
        local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), m_database.connectString);
        // No timed passes: each pass is asked for.
        Shared("TIMER", "INTERVAL", "0");
        Shared("RETURNED", "HARDBOUNCE", "1");
        Shared("RETURNED", "REMOVE", "0");
        storage::CreateFixedTables(connection());
        storage::Database::CreateTable(connection(), kMemberTable);
        StoreList(m_sink.port());
        StoreClient();
    }

    ~ServiceWorld()
    {
        if (m_service && m_service->state() != QProcess::NotRunning) {
            m_service->kill();
            m_service->waitForFinished();
        }
    }

    static DovecotServer& Dovecot() { return DovecotServer::Shared().Trusted(); }
    db::Connection& connection() { return *m_database.connection; }
    QString Data() const { return m_root + QStringLiteral("data/"); }
    QString LocalSettings() const
    {
        return m_root + QStringLiteral("documents/Brenik Calvetta/local9.brenik");
    }
    void Shared(const char* section, const char* key, const char* value) const
    {
        Profile(Data() + QStringLiteral("config9.brenik"))
            .Write(QLatin1String(section), QLatin1String(key), QLatin1String(value));
    }
    const TestAccount& account() const { return m_account; }
    QString ListAddress() const { return m_account.address; }
    SmtpSink& sink() { return m_sink; }

    // The list row: its mailbox on Dovecot, its mail to the port, double opt-in, every response on.
    void StoreList(quint16 smtpPort)
    {
        storage::ALISTDB lists(connection());
        lists.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("L1"));
        lists.OpenTable();
        if (lists.IsEOF())
            lists.AddNew();
        else
            lists.Edit();
        static_cast<storage::ListRow&>(lists) =
            DovecotListRow(QStringLiteral("L1"), QStringLiteral("Jazz"), m_account, m_imap, smtpPort);
        lists.LISTFNAME = QStringLiteral("Jazz Club");
        lists.EXTNUMOFIELDS = 1;
        lists.F1 = QStringLiteral("First");
        lists.Update();
    }

    void StoreClient()
    {
        storage::AUSERDB users(connection());
        users.OpenTable();
        users.AddNew();
        users.USERID = QStringLiteral("C1");
        users.LISTID = QStringLiteral("L1");
        users.USERNAME = QStringLiteral("Carla");
        users.EMAIL = kClient;
        users.SUBJECT_SEND = kSendPassword;
        users.SUBJECT_TESTP = kTestPassword;
        users.USTATUS = 9; // the instruction message is still to go out
        users.SENDREP = 1;
        users.SENDSEND = 1;
        users.Update();
    }

    void AddMember(const QString& address, storage::MemberStatus status)
    {
        storage::Database members(connection());
        members.SetMemberStatus(kMemberTable, address, status, 0);
    }

    void Deliver(const QByteArray& message) { Dovecot().Deliver(m_account, message); }

    // --- the service program
    // What the program's command line starts with, such as a command that enters a namespace.
    void SetLauncher(QStringList launcher) { m_launcher = std::move(launcher); }
    // True once the console prompts for its first key; the program's output so far is in output().
    bool Start()
    {
        m_service = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), m_root + QStringLiteral("documents/"));
        environment.remove(QStringLiteral("CALVETTA_SERVICE"));
        m_service->setProcessEnvironment(environment);
        m_service->setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            m_launcher + QStringList{QStringLiteral(CALVETTA_SERVICE_PROGRAM), QStringLiteral("-console")};
        m_service->start(command.front(), command.mid(1));
        m_service->waitForStarted();
        m_service->closeWriteChannel();
        while (!m_output.contains("Press 'x' (lower case) to close application")) {
            if (!m_service->waitForReadyRead(kPatienceMs))
                return false;
            m_output += m_service->readAll();
        }
        return true;
    }
    qint64 pid() const { return m_service->processId(); }
    // Everything the program has said so far; without an event loop its pipe is read only here.
    QByteArray output()
    {
        if (!m_service)
            return m_output;
        while (m_service->waitForReadyRead(50))
            m_output += m_service->readAll();
        m_output += m_service->readAll();
        return m_output;
    }
    void Kill()
    {
        ::kill(static_cast<pid_t>(m_service->processId()), SIGKILL);
        m_service->waitForFinished(kPatienceMs);
    }
    void Stop()
    {
        ::kill(static_cast<pid_t>(m_service->processId()), SIGUSR1);
        m_service->waitForFinished(kPatienceMs);
    }

    storage::CommandFile Commands() const { return storage::CommandFile(Data()); }

    // Asks for a pass and waits until the service says that it is over. A mailing that runs when the
    // command arrives takes it and drops it, so the command is written again every few seconds; one that
    // arrives during the pass is used up by the pass's own stop checks.
    bool Pass()
    {
        Commands().TakeGuiCommand();
        for (int waited = 0; waited < kPatienceMs; waited += 50) {
            if (waited % 5000 == 0)
                Commands().WriteServiceCommand(storage::ServiceCommand::Synchronize);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (Commands().TakeGuiCommand() == storage::GuiCommand::RefreshAll)
                return true;
        }
        return false;
    }

    static bool WaitUntil(const std::function<bool()>& condition)
    {
        for (int waited = 0; waited < kPatienceMs; waited += 50) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // --- what the world holds
    int StatusOf(const QString& address)
    {
        storage::Database members(connection());
        int status = -1;
        return members.GetMemberStatus(kMemberTable, address, status) ? status : -1;
    }
    std::vector<storage::TaskRow> Tasks()
    {
        std::vector<storage::TaskRow> rows;
        storage::ATASKS tasks(connection());
        if (tasks.Open())
            for (; !tasks.IsEOF(); tasks.MoveNext())
                rows.push_back(tasks);
        return rows;
    }
    int ClientStatus()
    {
        storage::AUSERDB users(connection());
        users.OpenTable();
        return users.IsEOF() ? -1 : users.USTATUS;
    }
    storage::StatRow TodaysStatistics()
    {
        storage::ASTATDB stats(connection());
        stats.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), QStringLiteral("L1"));
        stats.OpenTable();
        storage::StatRow row;
        for (; !stats.IsEOF(); stats.MoveNext())
            row = stats;
        return row;
    }
    // The service log of all days, and the list's sync log, line by line.
    QStringList ServiceLog() const { return ReadLogs(QStringLiteral("logs")); }
    QStringList SyncLog() const { return ReadLogs(QStringLiteral("sync")); }
    std::vector<QByteArray> Inbox() { return Dovecot().Messages(m_account); }
    std::vector<QByteArray> Processed()
    {
        return Dovecot().Messages(m_account, QStringLiteral("Inbox.Calvetta"));
    }

    // The inbox messages that carry no "Deleted" flag, as an IMAP client sees them.
    int UnflaggedInInbox()
    {
        mail::KitImap imap;
        imap.SetPort(Dovecot().imapPort());
        if (!imap.Connect(QLatin1String(kMailHost)) || !imap.Login(m_account.user, m_account.password) ||
            !imap.SelectMailbox(QStringLiteral("Inbox")))
            return -1;
        if (imap.NumMessages() == 0)
            return 0;
        const auto bundle = imap.FetchSequenceHeaders(1, imap.NumMessages());
        int unflagged = 0;
        for (int i = 0; bundle && i < bundle->MessageCount(); ++i)
            unflagged += imap.GetMailFlag(*bundle->GetEmail(i), QStringLiteral("Deleted")) ? 0 : 1;
        return unflagged;
    }

    // The messages that smtp-sink took for the address.
    std::vector<SinkMessage> MailTo(const QString& address) const
    {
        std::vector<SinkMessage> found;
        for (SinkMessage& message : m_sink.ParsedMessages())
            if (message.recipients.contains(address))
                found.push_back(std::move(message));
        return found;
    }
    static QString SubjectOf(const SinkMessage& message)
    {
        mail::KitEmail email;
        email.SetFromMimeText(message.message);
        return email.Subject();
    }

private:
    void CopyDefaults() const
    {
        const QString source = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/default");
        QDir(Data()).mkpath(QStringLiteral("default"));
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + QLatin1Char('/') + name, Data() + QStringLiteral("default/") + name);
    }
    QStringList ReadLogs(const QString& folder) const
    {
        QStringList lines;
        QStringList files = QDir(Data() + folder).entryList(QDir::Files, QDir::Name);
        for (const QString& name : files)
            lines << ReadUtf16File(Data() + folder + QLatin1Char('/') + name).split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        return lines;
    }

    bool m_imap;
    TempFolder m_folder;
    QString m_root;
    TestDatabase m_database;
    SmtpSink m_sink;
    TestAccount m_account;
    QStringList m_launcher;
    std::unique_ptr<QProcess> m_service;
    QByteArray m_output;
};

} // namespace calvetta::testing
