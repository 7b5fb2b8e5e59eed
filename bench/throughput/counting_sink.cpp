// smtp-sink -c prints "sess=S quit=Q mesg=M" followed by a carriage return whenever a message ends, and
// flushes each line; a reader thread stamps every new count the moment it comes through a fifo.
#include "throughput/counting_sink.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace calvetta::bench {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr char kBacklog[] = "256";
constexpr char kMessageCount[] = "mesg=";

} // namespace

CountingSink::CountingSink(const QString& postfixRoot)
{
    const QString program = postfixRoot + QStringLiteral("/usr/sbin/smtp-sink");
    const QByteArray fifo = QFile::encodeName(m_folder.Path(QStringLiteral("counter")));
    // Opened for reading first, without waiting, so that the sink's opening for writing does not block.
    if (::mkfifo(fifo.constData(), 0600) != 0 ||
        (m_counter = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
        throw std::runtime_error("cannot make the fifo for smtp-sink's counter");

    m_port = testing::FreeLoopbackPorts(1).front();
    QStringList arguments{program};
    // As root it would switch to "nobody".
    if (::geteuid() == 0)
        arguments << QStringLiteral("-u") << QStringLiteral("root");
    arguments << QStringLiteral("-c") << QStringLiteral("127.0.0.1:%1").arg(m_port)
              << QLatin1String(kBacklog);
    m_process = std::make_unique<testing::ChildProcess>(
        arguments, QFile::decodeName(fifo),
        QStringList{QStringLiteral("LD_LIBRARY_PATH=") + postfixRoot + QStringLiteral("/usr/lib/postfix")});
    ::fcntl(m_counter, F_SETFL, ::fcntl(m_counter, F_GETFL) & ~O_NONBLOCK);
    m_reader = std::thread([this] { ReadCounter(); });
    if (!m_process->WaitUntilListening({m_port}, kStartLimit))
        throw std::runtime_error("smtp-sink did not start: " + program.toStdString());
}

CountingSink::~CountingSink()
{
    m_process.reset(); // the fifo's writer goes, and the reader sees its end
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_counter);
}

void CountingSink::ReadCounter()
{
    QByteArray pending;
    char bytes[4096];
    for (;;) {
        const ssize_t n = ::read(m_counter, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        pending.append(bytes, n);
        qsizetype end;
        while ((end = pending.indexOf('\r')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const qsizetype at = line.indexOf(kMessageCount);
            if (at < 0)
                continue;
            const int count = line.mid(at + qsizetype(sizeof kMessageCount) - 1).trimmed().toInt();
            const std::lock_guard lock(m_mutex);
            while (static_cast<int>(m_arrivals.size()) < count)
                m_arrivals.push_back(now);
        }
        m_arrived.notify_all();
    }
}

int CountingSink::Count() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_arrivals.size());
}

bool CountingSink::WaitFor(int count, std::chrono::seconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, limit, [&] { return static_cast<int>(m_arrivals.size()) >= count; });
}

CountingSink::TimePoint CountingSink::Arrival(int number) const
{
    const std::lock_guard lock(m_mutex);
    return m_arrivals.at(static_cast<std::size_t>(number - 1));
}

} // namespace calvetta::bench
