// Every entry of either log is one line. Addresses, subjects and server answers come from outside, and a
// line break or another control character in one would start a line that looks like an entry of its own,
// so each becomes a blank.
#include "service/host/service_log.h"

#include "platform/clock.h"
#include "platform/text_file.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace calvetta::service {

namespace {

const char* const kSyncActionTexts[] = {
    "Blacklisted", "Subscribe", "UpdSubscribe", "SubPending", "UpdSubPending", "Remove", "Forward", "Delete",
};
static_assert(std::size(kSyncActionTexts) == static_cast<std::size_t>(SyncAction::Delete) + 1);

bool BreaksTheLine(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

QString OneLine(QString text)
{
    for (QChar& c : text)
        if (BreaksTheLine(c))
            c = QLatin1Char(' ');
    return text;
}

// Dates and times are written with English names, whatever the machine's language.
QString Formatted(const QDateTime& when, const char* format)
{
    return QLocale::c().toString(when, QLatin1String(format));
}

} // namespace

QString SyncActionText(SyncAction action)
{
    return QLatin1String(kSyncActionTexts[static_cast<std::size_t>(action)]);
}

QString ReturnedAction(const QString& kind)
{
    return QStringLiteral("Returned:") + kind;
}

ServiceLog::ServiceLog(QString dataFolder) : m_dataFolder(std::move(dataFolder))
{}

bool ServiceLog::Log(const QString& text)
{
    const QDateTime now = Clock::Now();
    return AppendLine(LogPath(now), now, text);
}

bool ServiceLog::SyncLog(const QString& listId, const QString& action, const QString& address,
                         const QString& detail)
{
    const QDateTime now = Clock::Now();
    return AppendLine(SyncLogPath(listId, now), now,
                      QStringLiteral("[%1] <%2> %3").arg(action, address, detail));
}

QString ServiceLog::LogPath(const QDateTime& when) const
{
    return m_dataFolder + QStringLiteral("logs/") + Formatted(when, "dd-MMM-yyyy") + QStringLiteral(".txt");
}

QString ServiceLog::SyncLogPath(const QString& listId, const QDateTime& when) const
{
    return m_dataFolder + QStringLiteral("sync/") + listId + QLatin1Char('-') + Formatted(when, "yyyyMMdd") +
           QStringLiteral(".txt");
}

bool ServiceLog::AppendLine(const QString& path, const QDateTime& when, const QString& text)
{
    const std::lock_guard lock(m_mutex);
    const QString line = Formatted(when, "HH:mm:ss ") + OneLine(text);
    if (AppendTextLine(path, line))
        return true;
    if (QFileInfo(path).dir().exists()) {
        const QString unwritten = QStringLiteral("tavosvc: cannot write to %1: %2\n").arg(path, line);
        std::fputs(unwritten.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    return false;
}

} // namespace calvetta::service
