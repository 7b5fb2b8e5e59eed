// Postfix's smtp-sink, unpacked into the build tree (installing Postfix would replace the machine's own
// mail server). Each message is dumped to a file of its own, headed by its envelope.
#include "support/child_process.h"
#include "support/mail_servers.h"
#include "support/temp_folder.h"

#include <mutex>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace calvetta::testing {

namespace {

constexpr char kPostfixRoot[] = CALVETTA_POSTFIX_ROOT;
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr int kStartAttempts = 3;
constexpr char kPortTaken[] = "Address already in use";
constexpr char kBacklog[] = "64";
constexpr char kDumpPrefix[] = "message.";

// The envelope lines that smtp-sink writes in front of each message it dumps.
constexpr char kMailArgs[] = "X-Mail-Args: ";
constexpr char kRcptArgs[] = "X-Rcpt-Args: ";

QString Address(const QByteArray& arguments)
{
    // "<a@b> SIZE=12" -> "a@b"
    const qsizetype space = arguments.indexOf(' ');
    QByteArray address = space < 0 ? arguments : arguments.left(space);
    if (address.startsWith('<') && address.endsWith('>'))
        address = address.mid(1, address.size() - 2);
    return QString::fromUtf8(address);
}

} // namespace

struct SmtpSink::Impl
{
    TempFolder folder;
    quint16 port = 0;
    int dataDelaySeconds = 0;
    std::unique_ptr<ChildProcess> process;
    // smtp-sink names its dumps at random, and file times are too coarse to tell two messages apart; but
    // it closes each dump before it acknowledges the message, so the order of the closings is the order
    // of arrival, and a closed dump is complete.
    int closings = -1;
    mutable std::mutex mutex;
    mutable QStringList arrived;

    void Start();
    void WatchDumps();
    QStringList Arrived() const;
    ~Impl();
};

void SmtpSink::Impl::WatchDumps()
{
    closings = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closings < 0 ||
        ::inotify_add_watch(closings, QFile::encodeName(folder.Path(QStringLiteral("dumps"))).constData(),
                            IN_CLOSE_WRITE) < 0)
        throw std::runtime_error("cannot watch the folder of smtp-sink's dumps");
}

QStringList SmtpSink::Impl::Arrived() const
{
    const std::lock_guard lock(mutex);
    alignas(inotify_event) char events[64 * 1024];
    ssize_t length;
    while ((length = ::read(closings, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const QString name = QFile::decodeName(event->name);
            if (event->len > 0 && name.startsWith(QLatin1String(kDumpPrefix)) && !arrived.contains(name))
                arrived.append(name);
            at += qsizetype(sizeof(inotify_event)) + event->len;
        }
    }
    return arrived;
}

SmtpSink::Impl::~Impl()
{
    process.reset();
    if (closings >= 0)
        ::close(closings);
}

void SmtpSink::Impl::Start()
{
    const QString program = QString::fromUtf8(kPostfixRoot) + QStringLiteral("/usr/sbin/smtp-sink");
    if (!QFileInfo(program).isExecutable())
        throw std::runtime_error(program.toStdString() + " is missing: run scripts/unpack-postfix " +
                                 std::string(kPostfixRoot));
    const QString library = QStringLiteral("LD_LIBRARY_PATH=") + QString::fromUtf8(kPostfixRoot) +
                            QStringLiteral("/usr/lib/postfix");
    const QString output = folder.Path(QStringLiteral("smtp-sink.out"));
    QDir().mkpath(folder.Path(QStringLiteral("dumps")));
    WatchDumps();

    // A port found free may be taken by another test program before smtp-sink binds it: try again.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        port = FreeLoopbackPorts(1).front();
        QStringList arguments{program};
        // As root it would switch to "nobody", who cannot write into our folder.
        if (::geteuid() == 0)
            arguments << QStringLiteral("-u") << QStringLiteral("root");
        if (dataDelaySeconds > 0)
            arguments << QStringLiteral("-w") << QString::number(dataDelaySeconds);
        arguments << QStringLiteral("-d")
                  << folder.Path(QStringLiteral("dumps/")) + QLatin1String(kDumpPrefix)
                  << QStringLiteral("127.0.0.1:%1").arg(port) << QLatin1String(kBacklog);
        process = std::make_unique<ChildProcess>(arguments, output, QStringList{library});
        if (process->WaitUntilListening({port}, kStartLimit))
            return;
        process.reset();
        if (!ReadBytes(output).contains(kPortTaken))
            break;
    }
    throw std::runtime_error("smtp-sink did not start:\n" + ReadBytes(output).toStdString());
}

SmtpSink::SmtpSink(int dataDelaySeconds) : m_impl(std::make_unique<Impl>())
{
    m_impl->dataDelaySeconds = dataDelaySeconds;
    m_impl->Start();
}

SmtpSink::~SmtpSink() = default;

quint16 SmtpSink::port() const
{
    return m_impl->port;
}

std::vector<QByteArray> SmtpSink::Messages() const
{
    std::vector<QByteArray> messages;
    for (const QString& name : m_impl->Arrived())
        messages.push_back(ReadBytes(m_impl->folder.Path(QStringLiteral("dumps/")) + name));
    return messages;
}

std::vector<SinkMessage> SmtpSink::ParsedMessages() const
{
    std::vector<SinkMessage> parsed;
    for (const QByteArray& dump : Messages())
        parsed.push_back(ParseSinkDump(dump));
    return parsed;
}

SinkMessage ParseSinkDump(const QByteArray& dump)
{
    SinkMessage message;
    qsizetype at = 0;
    // The envelope: smtp-sink's own "X-" lines, up to the Received header it adds.
    while (at < dump.size() && dump.mid(at, 2) == "X-") {
        qsizetype end = dump.indexOf('\n', at);
        if (end < 0)
            end = dump.size();
        const QByteArray line = dump.mid(at, end - at);
        if (line.startsWith(kMailArgs))
            message.sender = Address(line.mid(qsizetype(sizeof kMailArgs) - 1));
        else if (line.startsWith(kRcptArgs))
            message.recipients.append(Address(line.mid(qsizetype(sizeof kRcptArgs) - 1)));
        at = end + 1;
    }
    // Its Received header, folded over lines that begin with white space.
    if (dump.mid(at, 9) == "Received:") {
        qsizetype end = dump.indexOf('\n', at);
        while (end >= 0 && end + 1 < dump.size() && (dump[end + 1] == ' ' || dump[end + 1] == '\t'))
            end = dump.indexOf('\n', end + 1);
        at = end < 0 ? dump.size() : end + 1;
    }
    // And the empty line that it writes after each message.
    message.message = dump.mid(at);
    if (message.message.endsWith("\n\n"))
        message.message.chop(1);
    return message;
}

} // namespace calvetta::testing
