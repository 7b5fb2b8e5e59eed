#include "support/small_disk.h"

#include <stdexcept>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>

namespace calvetta::testing {

namespace {

constexpr int kPatienceMs = 30'000;
const QString kFiller = QStringLiteral(".filler");

// The holder mounts the disk and then waits on its input, which is the test program's pipe.
const QString kHolderScript = QStringLiteral(
    "mount -t tmpfs -o size=\"$1\",mode=0700 calvetta-small-disk \"$2\" && echo mounted && exec cat");

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        throw std::runtime_error("a small disk needs unshare (util-linux), which is missing");
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                          QStringLiteral("private")};
    // Another user may mount only inside a user namespace of its own, where it is root.
    if (geteuid() != 0)
        arguments.prepend(QStringLiteral("--map-root-user"));
    arguments << QStringLiteral("--") << QStringLiteral("/bin/sh") << QStringLiteral("-c") << kHolderScript
              << QStringLiteral("small-disk") << QString::number(bytes) << m_mountPoint.Path();

    m_holder = std::make_unique<QProcess>();
    m_holder->setProcessChannelMode(QProcess::MergedChannels);
    m_holder->start(unshare, arguments);
    QByteArray said;
    while (m_holder->waitForReadyRead(kPatienceMs)) {
        said += m_holder->readAll();
        if (said.contains("mounted\n"))
            break;
    }
    if (!said.contains("mounted\n")) {
        m_holder->kill();
        m_holder->waitForFinished();
        said += m_holder->readAll();
        throw std::runtime_error("a size-limited tmpfs in a private mount namespace could not be made (" +
                                 std::string(geteuid() == 0 ? "as root" : "user namespaces may be off") +
                                 "): " + said.toStdString());
    }
    m_root = QStringLiteral("/proc/%1/root%2").arg(m_holder->processId()).arg(m_mountPoint.Path());
}

SmallDisk::~SmallDisk()
{
    m_holder->closeWriteChannel();
    if (!m_holder->waitForFinished(kPatienceMs))
        m_holder->kill();
    m_holder->waitForFinished();
}

QStringList SmallDisk::Enter() const
{
    QStringList command{QStringLiteral("nsenter"), QStringLiteral("--target"),
                        QString::number(m_holder->processId()), QStringLiteral("--mount")};
    if (geteuid() != 0)
        command << QStringLiteral("--user") << QStringLiteral("--preserve-credentials");
    return command << QStringLiteral("--");
}

QString SmallDisk::Path(const QString& name) const
{
    return m_root + name;
}

void SmallDisk::Fill()
{
    QFile filler(Path(kFiller));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last bytes of a page that no block fits any more.
    while (filler.write("x", 1) == 1) {
    }
}

void SmallDisk::Free()
{
    QFile::remove(Path(kFiller));
}

qint64 SmallDisk::FreeBytes() const
{
    struct statvfs disk = {};
    if (statvfs(QFile::encodeName(m_root).constData(), &disk) != 0)
        return -1;
    return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
}

} // namespace calvetta::testing
