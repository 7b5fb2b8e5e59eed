// A private Dovecot for the tests: its own configuration, folders, log and ports, nothing shared with a
// Dovecot the machine may run. Accounts live in passwd-files with Maildir++ mailboxes, so that a test can
// put messages in and read them out as plain files.
#include "support/child_process.h"
#include "support/mail_servers.h"
#include "support/maildir.h"
#include "support/temp_folder.h"
#include "support/test_authority.h"

#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace calvetta::testing {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr int kStartAttempts = 3;
constexpr char kPortTaken[] = "Address already in use";
constexpr int kPasswordLength = 16;
// The folder separator of the namespace, so that "INBOX.Calvetta" is a child of INBOX.
constexpr char kSeparator = '.';

enum Port
{
    Pop3,
    Pop3s,
    Imap,
    Imaps,
    Submission,
    Submissions,
    PortCount
};

// Whom Dovecot's processes run as. As root, the users that the Debian package made; mail is kept by the
// "dovecot" user, since Dovecot refuses to touch mail as root. Otherwise everything runs as ourselves.
struct Users
{
    QString internal, login;
    uid_t mailUid;
    gid_t mailGid;
    uid_t loginUid;
};

Users FindUsers()
{
    if (::geteuid() != 0) {
        const passwd* self = ::getpwuid(::geteuid());
        if (!self)
            throw std::runtime_error("cannot find the name of the current user");
        const QString name = QString::fromLocal8Bit(self->pw_name);
        return {name, name, ::geteuid(), ::getegid(), ::geteuid()};
    }
    const passwd* internal = ::getpwnam("dovecot");
    const passwd* login = ::getpwnam("dovenull");
    if (!internal || !login)
        throw std::runtime_error("the users dovecot and dovenull are missing (package dovecot-core)");
    return {QStringLiteral("dovecot"), QStringLiteral("dovenull"), internal->pw_uid, internal->pw_gid,
            login->pw_uid};
}

void Own(const QString& path, uid_t uid, gid_t gid)
{
    if (::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        throw std::runtime_error("cannot give " + path.toStdString() + " to the mail user");
}

} // namespace

class DovecotServer::Impl
{
public:
    explicit Impl(bool startTls);
    ~Impl() = default;

    quint16 PortOf(Port port) const { return m_ports[port]; }
    QString AuthorityFile() const { return TestAuthority::Shared().authority; }
    TestAccount NewAccount();
    void Deliver(const TestAccount& account, const QByteArray& message);
    std::vector<QByteArray> Messages(const TestAccount& account, const QString& folder) const;
    std::vector<Relayed> RelayedMessages() const;
    QByteArray Log() const { return ReadBytes(m_folder.Path(QStringLiteral("dovecot.log"))); }
    QByteArray Wire() const;

private:
    void MakeFolders();
    void WriteConfiguration();
    void Start();
    QString Home(const QString& user) const { return m_folder.Path(QStringLiteral("home/") + user); }
    QString MaildirOf(const TestAccount& account, const QString& folder) const;

    bool m_tls;
    Users m_users;
    TempFolder m_folder;
    SmtpSink m_relay;
    std::vector<quint16> m_ports = std::vector<quint16>(PortCount, 0);
    std::unique_ptr<ChildProcess> m_process;
    std::mutex m_mutex;
    int m_accounts = 0;
};

DovecotServer::Impl::Impl(bool startTls) : m_tls(startTls), m_users(FindUsers())
{
    MakeFolders();
    Start();
}

void DovecotServer::Impl::MakeFolders()
{
    // Dovecot's own users walk through our folder to its parts.
    ::chmod(QFile::encodeName(m_folder.Path()).constData(), 0755);
    for (const char* name : {"run", "state", "home", "users", "wire"})
        QDir().mkpath(m_folder.Path(QLatin1String(name)));
    // The login processes record the wire into it.
    Own(m_folder.Path(QStringLiteral("wire")), m_users.loginUid, static_cast<gid_t>(-1));
}

void DovecotServer::Impl::WriteConfiguration()
{
    const QString folder = m_folder.Path();
    const QString wire = m_folder.Path(QStringLiteral("wire"));
    QString config = QStringLiteral(R"(# Written by the test fixture.
base_dir = %1run
state_dir = %1state
instance_name = calvetta-test-%2
listen = 127.0.0.1
protocols = imap pop3 submission
hostname = localhost
log_path = %1dovecot.log
auth_verbose = yes
auth_mechanisms = plain login
# A wrong password in one test must not slow the logins of the next ones.
auth_failure_delay = 0
# Nor may the failures add up: Dovecot makes each login from an address that failed before wait longer,
# up to 15 seconds, unless nobody may reach its record of failures.
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
# The tests show what the client does; Dovecot is not to refuse plain text for it.
disable_plaintext_auth = no
default_internal_user = %3
default_login_user = %4
first_valid_uid = 1
mail_fsync = never
# Saved as they came, so that a test sees the client's line ends.
mail_save_crlf = yes
mail_location = maildir:~/Maildir
namespace inbox {
  inbox = yes
  separator = .
  prefix = INBOX.
}
# A file for each account: Dovecot reads a changed passwd-file again at most once a second, while a
# test makes an account and logs in at once.
passdb {
  driver = passwd-file
  args = scheme=PLAIN %1users/%u
}
userdb {
  driver = passwd-file
  args = %1users/%u
}
submission_relay_host = 127.0.0.1
submission_relay_port = %5
submission_relay_trusted = yes
)")
                         .arg(folder, m_tls ? QStringLiteral("tls") : QStringLiteral("plain"),
                              m_users.internal, m_users.login, QString::number(m_relay.port()));
    if (m_tls) {
        const TestAuthority& certificates = TestAuthority::Shared();
        config += QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n")
                      .arg(certificates.certificate, certificates.key);
    } else {
        config += QStringLiteral("ssl = no\n");
    }

    // The login processes record what the clients send before they log in; without a chroot they can
    // reach our folder (and run without root).
    struct Listener
    {
        const char* service;
        const char* plain;
        const char* tls;
        Port plainPort, tlsPort;
    };
    static constexpr Listener kListeners[] = {
        {"pop3-login", "pop3", "pop3s", Pop3, Pop3s},
        {"imap-login", "imap", "imaps", Imap, Imaps},
        {"submission-login", "submission", "submissions", Submission, Submissions},
    };
    for (const Listener& listener : kListeners) {
        config += QStringLiteral("service %1 {\n  executable = %1 -R %2\n  chroot =\n"
                                 "  inet_listener %3 {\n    port = %4\n  }\n")
                      .arg(QLatin1String(listener.service), wire, QLatin1String(listener.plain))
                      .arg(m_ports[listener.plainPort]);
        if (m_tls)
            config += QStringLiteral("  inet_listener %1 {\n    port = %2\n    ssl = yes\n  }\n")
                          .arg(QLatin1String(listener.tls))
                          .arg(m_ports[listener.tlsPort]);
        config += QStringLiteral("}\n");
    }
    // Without root nothing can change user, group or chroot.
    if (::geteuid() != 0) {
        const group* own = ::getgrgid(::getegid());
        config += QStringLiteral("default_internal_group = %1\n")
                      .arg(own ? QString::fromLocal8Bit(own->gr_name) : m_users.internal);
        for (const char* service : {"anvil", "auth", "auth-worker", "dict", "stats", "log", "config"})
            config += QStringLiteral("service %1 {\n  user =\n  chroot =\n}\n").arg(QLatin1String(service));
    }
    WriteBytes(m_folder.Path(QStringLiteral("dovecot.conf")), config.toUtf8());
}

void DovecotServer::Impl::Start()
{
    const QString dovecot = FindProgram(QStringLiteral("dovecot"));
    if (dovecot.isEmpty())
        throw std::runtime_error("dovecot is missing (packages dovecot-core, -imapd, -pop3d, -submissiond)");
    const QString output = m_folder.Path(QStringLiteral("dovecot.out"));
    // A port found free may be taken by another test program before Dovecot binds it: try again.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const std::vector<quint16> free = FreeLoopbackPorts(PortCount);
        std::vector<quint16> wanted;
        for (int port = 0; port < PortCount; ++port) {
            const bool tlsPort = port == Pop3s || port == Imaps || port == Submissions;
            m_ports[port] = tlsPort && !m_tls ? 0 : free[port];
            if (m_ports[port])
                wanted.push_back(m_ports[port]);
        }
        WriteConfiguration();
        m_process =
            std::make_unique<ChildProcess>(QStringList{dovecot, QStringLiteral("-F"), QStringLiteral("-c"),
                                                       m_folder.Path(QStringLiteral("dovecot.conf"))},
                                           output);
        if (m_process->WaitUntilListening(wanted, kStartLimit))
            return;
        m_process.reset();
        if (!ReadBytes(output).contains(kPortTaken))
            break;
    }
    throw std::runtime_error("Dovecot did not start. It said:\n" + ReadBytes(output).toStdString() +
                             "\nIts log:\n" + Log().toStdString());
}

TestAccount DovecotServer::Impl::NewAccount()
{
    const std::lock_guard lock(m_mutex);
    TestAccount account;
    account.user = QStringLiteral("user%1").arg(++m_accounts);
    account.address = account.user + QLatin1Char('@') + QLatin1String(kMailHost);
    static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int i = 0; i < kPasswordLength; ++i)
        account.password +=
            QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);

    const QString home = Home(account.user);
    for (const char* part : {"", "/Maildir", "/Maildir/cur", "/Maildir/new", "/Maildir/tmp"}) {
        QDir().mkpath(home + QLatin1String(part));
        Own(home + QLatin1String(part), m_users.mailUid, m_users.mailGid);
    }

    // Written before its name appears, so that Dovecot never reads half of it.
    const QString passwd = m_folder.Path(QStringLiteral("users/") + account.user);
    WriteBytes(passwd + QStringLiteral(".new"), QStringLiteral("%1:{PLAIN}%2:%3:%4::%5::\n")
                                                    .arg(account.user, account.password)
                                                    .arg(m_users.mailUid)
                                                    .arg(m_users.mailGid)
                                                    .arg(home)
                                                    .toUtf8());
    if (::rename(QFile::encodeName(passwd + QStringLiteral(".new")).constData(),
                 QFile::encodeName(passwd).constData()) != 0)
        throw std::runtime_error("cannot write " + passwd.toStdString());
    return account;
}

QString DovecotServer::Impl::MaildirOf(const TestAccount& account, const QString& folder) const
{
    // Maildir++: INBOX is the maildir itself, and "INBOX.A.B" is the folder ".A.B" inside it.
    static const QString kInbox = QStringLiteral("INBOX");
    const QString root = Home(account.user) + QStringLiteral("/Maildir");
    if (folder.compare(kInbox, Qt::CaseInsensitive) == 0)
        return root;
    QString name = folder;
    if (name.startsWith(kInbox + QLatin1Char(kSeparator), Qt::CaseInsensitive))
        name = name.mid(kInbox.size() + 1);
    return root + QStringLiteral("/.") + name;
}

void DovecotServer::Impl::Deliver(const TestAccount& account, const QByteArray& message)
{
    DeliverToMaildir(MaildirOf(account, QStringLiteral("INBOX")), message,
                     [this](const QString& file) { Own(file, m_users.mailUid, m_users.mailGid); });
}

std::vector<QByteArray> DovecotServer::Impl::Messages(const TestAccount& account, const QString& folder) const
{
    return ReadMaildir(MaildirOf(account, folder));
}

std::vector<DovecotServer::Relayed> DovecotServer::Impl::RelayedMessages() const
{
    std::vector<Relayed> relayed;
    for (const SinkMessage& message : m_relay.ParsedMessages())
        for (const QString& recipient : message.recipients)
            relayed.push_back({message.sender, recipient, message.message});
    return relayed;
}

QByteArray DovecotServer::Impl::Wire() const
{
    // One pair of files per connection, named by the time it came: "<time>.<n>.in" holds what came in.
    const QDir wire(m_folder.Path(QStringLiteral("wire")));
    QByteArray bytes;
    for (const QString& name : wire.entryList({QStringLiteral("*.in")}, QDir::Files, QDir::Name))
        bytes += ReadBytes(wire.filePath(name));
    return bytes;
}

// The public face.

namespace {

// Started on first use. When it cannot start, every test that needs it fails with Dovecot's own words,
// and it is not tried again.
DovecotServer& StartedOnce(bool startTls)
{
    struct Slot
    {
        std::unique_ptr<DovecotServer> server;
        std::string failure;
    };
    static Slot slots[2];
    Slot& slot = slots[startTls];
    if (!slot.server && slot.failure.empty()) {
        try {
            slot.server = std::make_unique<DovecotServer>(std::make_unique<DovecotServer::Impl>(startTls));
        } catch (const std::exception& error) {
            slot.failure = error.what();
        }
    }
    if (!slot.server)
        throw std::runtime_error(slot.failure);
    return *slot.server;
}

} // namespace

DovecotServer& DovecotServer::Shared()
{
    return StartedOnce(true);
}

DovecotServer& DovecotServer::WithoutStartTls()
{
    return StartedOnce(false);
}

DovecotServer::DovecotServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{}
DovecotServer::~DovecotServer() = default;

quint16 DovecotServer::pop3Port() const
{
    return m_impl->PortOf(Pop3);
}
quint16 DovecotServer::pop3sPort() const
{
    return m_impl->PortOf(Pop3s);
}
quint16 DovecotServer::imapPort() const
{
    return m_impl->PortOf(Imap);
}
quint16 DovecotServer::imapsPort() const
{
    return m_impl->PortOf(Imaps);
}
quint16 DovecotServer::submissionPort() const
{
    return m_impl->PortOf(Submission);
}
quint16 DovecotServer::submissionsPort() const
{
    return m_impl->PortOf(Submissions);
}
QString DovecotServer::authorityFile() const
{
    return m_impl->AuthorityFile();
}
TestAccount DovecotServer::NewAccount()
{
    return m_impl->NewAccount();
}

void DovecotServer::Deliver(const TestAccount& account, const QByteArray& message)
{
    m_impl->Deliver(account, message);
}

std::vector<QByteArray> DovecotServer::Messages(const TestAccount& account, const QString& folder)
{
    return m_impl->Messages(account, folder);
}

std::vector<DovecotServer::Relayed> DovecotServer::RelayedMessages()
{
    return m_impl->RelayedMessages();
}
QByteArray DovecotServer::Log() const
{
    return m_impl->Log();
}
QByteArray DovecotServer::Wire() const
{
    return m_impl->Wire();
}

DovecotServer& DovecotServer::Trusted()
{
    qputenv("SSL_CERT_FILE", authorityFile().toLocal8Bit());
    return *this;
}

bool DovecotServer::SawPasswordInClear(const TestAccount& account) const
{
    const QByteArray password = account.password.toUtf8();
    const QByteArray wire = Wire();
    if (wire.contains(password))
        return true;
    // AUTH PLAIN and LOGIN carry it in base64, as a word of its own on a line.
    for (const QByteArray& line : wire.split('\n'))
        for (const QByteArray& word : line.simplified().split(' ')) {
            const auto decoded =
                QByteArray::fromBase64Encoding(word, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && decoded.decoded.contains(password))
                return true;
        }
    return false;
}

} // namespace calvetta::testing
