#include "support/maildir.h"

#include "support/temp_folder.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace calvetta::testing {

namespace {

constexpr qint64 kMicroseconds = 1000000;

// "<seconds>.M<microseconds>P<pid>Q<count>.<host>", the form Dovecot itself uses.
QString NextDeliveryName()
{
    static std::mutex mutex;
    static qint64 last = 0;
    static int counter = 0;
    const std::lock_guard lock(mutex);
    last = std::max(last + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
    return QStringLiteral("%1.M%2P%3Q%4.calvetta")
        .arg(last / kMicroseconds)
        .arg(last % kMicroseconds)
        .arg(::getpid())
        .arg(++counter);
}

// The order of a maildir file: its UID when Dovecot has seen it, else the time in its name.
struct MaildirOrder
{
    quint64 uid;
    qint64 seconds, microseconds;
    QString name;
    bool operator<(const MaildirOrder& other) const
    {
        return std::tie(uid, seconds, microseconds, name) <
               std::tie(other.uid, other.seconds, other.microseconds, other.name);
    }
};

// Dovecot's list of the files it has given UIDs: a header line, then "<uid> [fields] :<base name>".
std::map<QString, quint64> ReadUidList(const QString& maildir)
{
    std::map<QString, quint64> uids;
    const QList<QByteArray> lines = ReadBytes(maildir + QStringLiteral("/dovecot-uidlist")).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(" :");
        if (colon > 0)
            uids[QString::fromUtf8(lines[i].mid(colon + 2))] =
                lines[i].left(lines[i].indexOf(' ')).toULongLong();
    }
    return uids;
}

} // namespace

void DeliverToMaildir(const QString& maildir, const QByteArray& message,
                      const std::function<void(const QString& file)>& prepare)
{
    const QString name = NextDeliveryName();
    const QString temporary = maildir + QStringLiteral("/tmp/") + name;
    const QString delivered = maildir + QStringLiteral("/new/") + name;
    WriteBytes(temporary, message);
    if (prepare)
        prepare(temporary);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(delivered).constData()) != 0)
        throw std::runtime_error("cannot deliver into " + maildir.toStdString());
}

std::vector<QByteArray> ReadMaildir(const QString& maildir)
{
    const std::map<QString, quint64> uids = ReadUidList(maildir);
    static const QRegularExpression kTimeName(QStringLiteral(R"(^(\d+)\.(?:M(\d+))?)"));
    std::vector<std::pair<MaildirOrder, QString>> files;
    for (const char* part : {"/cur", "/new"}) {
        const QDir dir(maildir + QLatin1String(part));
        for (const QString& name : dir.entryList(QDir::Files)) {
            // In cur/ the name carries the flags after a colon; the UID list knows the part before it.
            const qsizetype flags = name.indexOf(QLatin1Char(':'));
            const auto uid = uids.find(flags < 0 ? name : name.left(flags));
            const QRegularExpressionMatch time = kTimeName.match(name);
            files.push_back({{uid == uids.end() ? ~quint64(0) : uid->second, time.captured(1).toLongLong(),
                              time.captured(2).toLongLong(), name},
                             dir.filePath(name)});
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<QByteArray> messages;
    for (const auto& [order, path] : files)
        messages.push_back(ReadBytes(path));
    return messages;
}

} // namespace calvetta::testing
