#include "support/postgres_server.h"

#include "support/child_process.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

extern char** environ;

namespace calvetta::testing {

namespace {

const QString kServerBinaries = QStringLiteral("/usr/lib/postgresql/15/bin");
// initdb and the server refuse to run as root, so root runs them as the account that the server
// package makes for itself.
const char kServerAccount[] = "postgres";
const QString kUser = QStringLiteral("calvetta");
const QString kHost = QStringLiteral("127.0.0.1");
constexpr int kStartAttempts = 3;
constexpr int kCommandTimeoutMs = 120000;
constexpr int kLogTailBytes = 4000;

// The ANSI build of psqlODBC passes UTF-8 through unchanged, as the narrow interface expects.
const QString kDriverLibrary = QStringLiteral("psqlodbca.so");
const QStringList kDriverFolders = {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"),
                                    QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
                                    QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib64")};

[[noreturn]] void Fail(const QString& reason)
{
    throw std::runtime_error("the PostgreSQL test server: " + reason.toStdString());
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

QString Tail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kLogTailBytes)
        file.seek(file.size() - kLogTailBytes);
    return QString::fromUtf8(file.readAll());
}

// The command line that runs a server program as the account that owns the cluster.
QStringList AsServerAccount(const QString& program, const QStringList& arguments)
{
    if (!RunningAsRoot())
        return QStringList{program} + arguments;
    QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    if (runuser.isEmpty())
        runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                                 {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (runuser.isEmpty())
        Fail(QStringLiteral("runuser is missing, and root cannot run initdb itself"));
    return QStringList{runuser, QStringLiteral("-u"), QLatin1String(kServerAccount), QStringLiteral("--"),
                       program} +
           arguments;
}

// Runs a command to its end with its output in `log`; throws with that output when it fails.
void Run(const QStringList& command, const QString& log)
{
    QProcess process;
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command.front(), command.mid(1));
    if (!process.waitForFinished(kCommandTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        Fail(QStringLiteral("%1 failed:\n%2").arg(command.join(QLatin1Char(' ')), Tail(log)));
}

// The registered name of the ANSI psqlODBC driver, or the driver library's path when none is registered.
QString FindDriver()
{
    const QByteArray configFolder = qgetenv("ODBCSYSINI");
    const QString config =
        (configFolder.isEmpty() ? QStringLiteral("/etc") : QString::fromLocal8Bit(configFolder)) +
        QStringLiteral("/odbcinst.ini");
    QSettings drivers(config, QSettings::IniFormat);
    for (const QString& name : drivers.childGroups())
        if (QFileInfo(drivers.value(name + QStringLiteral("/Driver")).toString()).fileName() ==
            kDriverLibrary)
            return name;
    for (const QString& folder : kDriverFolders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + kDriverLibrary))
            return folder + QLatin1Char('/') + kDriverLibrary;
    Fail(QStringLiteral("psqlODBC (%1) is not installed").arg(kDriverLibrary));
}

} // namespace

PostgresServer& PostgresServer::Instance()
{
    // A server that failed once is not tried again for every test: each test reports the first reason.
    static std::unique_ptr<PostgresServer> server;
    static std::string failure;
    if (!server && failure.empty()) {
        try {
            server.reset(new PostgresServer);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!server)
        throw std::runtime_error(failure);
    return *server;
}

PostgresServer::PostgresServer()
    : m_password(QStringLiteral("pw-%1").arg(QRandomGenerator::system()->generate64(), 0, 16))
{
    // Qt gives an empty temporary path when $TMPDIR does not exist.
    const QString temporary = QDir::tempPath().isEmpty() ? QStringLiteral("/tmp") : QDir::tempPath();
    QByteArray folder = temporary.toLocal8Bit() + "/calvetta-pg-XXXXXX";
    if (!mkdtemp(folder.data()))
        Fail(QStringLiteral("cannot make a temporary folder"));
    m_folder = QString::fromLocal8Bit(folder);
    StartWatchdog();
    m_driver = FindDriver();
    InitialiseCluster();
    StartServer();
    m_admin = db::Connection::Open(ConnectString(QStringLiteral("postgres")));
}

PostgresServer::~PostgresServer()
{
    m_admin.reset();
    // The watchdog stops the server and removes the folder as soon as its pipe closes.
    close(m_watchdogPipe);
    waitpid(m_watchdogPid, nullptr, 0);
}

// A process of its own that outlives a crash of this one: when the pipe from this program closes, for
// whatever reason, it stops the server and removes the folder.
void PostgresServer::StartWatchdog()
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        Fail(QStringLiteral("cannot make a pipe"));
    const QString data = m_folder + QStringLiteral("/data");
    const QStringList stop =
        AsServerAccount(kServerBinaries + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"),
                         QStringLiteral("-w"), QStringLiteral("stop")});
    const QStringList command = QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                            QStringLiteral("read line; folder=$1; shift; "
                                                           "if [ -f \"$folder/data/postmaster.pid\" ]; "
                                                           "then \"$@\"; fi; rm -rf \"$folder\""),
                                            QStringLiteral("watchdog"), m_folder} +
                                stop;
    std::vector<QByteArray> bytes;
    for (const QString& argument : command)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> arguments;
    for (QByteArray& argument : bytes)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so that a signal to this program's process group does not end it too early.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        Fail(QStringLiteral("cannot start the watchdog"));
    }
    m_watchdogPipe = pipeEnds[1];
    m_watchdogPid = pid;
}

void PostgresServer::InitialiseCluster()
{
    const QString passwordFile = m_folder + QStringLiteral("/password");
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8() + '\n') <= 0)
        Fail(QStringLiteral("cannot write %1").arg(passwordFile));
    file.close();
    if (RunningAsRoot()) {
        const passwd* account = getpwnam(kServerAccount);
        if (!account)
            Fail(QStringLiteral("root needs the system account \"%1\" to run the server")
                     .arg(QLatin1String(kServerAccount)));
        for (const QString& path : {m_folder, passwordFile})
            if (chown(path.toLocal8Bit().constData(), account->pw_uid, account->pw_gid) != 0)
                Fail(QStringLiteral("cannot give %1 to the server account").arg(path));
    }
    Run(AsServerAccount(kServerBinaries + QStringLiteral("/initdb"),
                        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-U"),
                         kUser, QStringLiteral("--pwfile=") + passwordFile,
                         QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                         QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")}),
        m_folder + QStringLiteral("/initdb.log"));
}

// A port that looked free may be taken before the server binds it; another one is tried then.
void PostgresServer::StartServer()
{
    for (int attempt = 1;; ++attempt) {
        m_port = FreeLoopbackPorts(1).front();
        if (StartOnPort())
            return;
        if (attempt == kStartAttempts)
            Fail(QStringLiteral("the server did not start:\n%1")
                     .arg(Tail(m_folder + QStringLiteral("/server.log"))));
    }
}

bool PostgresServer::StartOnPort()
{
    const QString options = QStringLiteral("-c listen_addresses=%1 -c port=%2 -c unix_socket_directories=%3 "
                                           "-c fsync=off -c synchronous_commit=off -c full_page_writes=off")
                                .arg(kHost)
                                .arg(m_port)
                                .arg(m_folder);
    try {
        Run(AsServerAccount(kServerBinaries + QStringLiteral("/pg_ctl"),
                            {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-l"),
                             m_folder + QStringLiteral("/server.log"), QStringLiteral("-o"), options,
                             QStringLiteral("-w"), QStringLiteral("start")}),
            m_folder + QStringLiteral("/pg_ctl.log"));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void PostgresServer::Stop(StopMode mode)
{
    // The server runs without waiting for its log (for speed), so a crash would lose the last commits,
    // which a server as installations run it keeps: they are written out first.
    if (mode == StopMode::Immediate)
        m_admin->Execute(QStringLiteral("CHECKPOINT"));
    m_admin.reset();
    Run(AsServerAccount(kServerBinaries + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
                         mode == StopMode::Fast ? QStringLiteral("fast") : QStringLiteral("immediate"),
                         QStringLiteral("-w"), QStringLiteral("stop")}),
        m_folder + QStringLiteral("/pg_ctl.log"));
}

// The port may linger a moment after an immediate stop.
void PostgresServer::Restart()
{
    for (int attempt = 1; !StartOnPort(); ++attempt) {
        if (attempt == kStartAttempts)
            Fail(QStringLiteral("the server did not start again:\n%1")
                     .arg(Tail(m_folder + QStringLiteral("/server.log"))));
        QThread::sleep(1);
    }
    m_admin = db::Connection::Open(ConnectString(QStringLiteral("postgres")));
}

QString PostgresServer::CreateDatabase()
{
    const QString name = QStringLiteral("test_%1").arg(++m_databases);
    m_admin->Execute(QStringLiteral("CREATE DATABASE %1").arg(m_admin->Quote(name)));
    return name;
}

QString PostgresServer::ConnectString(const QString& database) const
{
    return ConnectString(database, m_password);
}

QString PostgresServer::ConnectString(const QString& database, const QString& password) const
{
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;SSLMODE=disable")
        .arg(m_driver, kHost)
        .arg(m_port)
        .arg(database, kUser, password);
}

} // namespace calvetta::testing
