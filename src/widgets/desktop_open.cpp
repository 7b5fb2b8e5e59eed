#include "widgets/desktop_open.h"

#include "platform/paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace calvetta::widgets {

namespace {

// A scheme is a letter followed by letters, digits, "+", "-" or "." and then ":". Two characters at
// least, so that a drive-letter path from another system's settings stays a path.
bool HasScheme(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

} // namespace

QUrl DesktopTarget(const QString& target, const QString& programFolder)
{
    if (HasScheme(target))
        return QUrl(target);
    if (QFileInfo(target).isAbsolute())
        return QUrl::fromLocalFile(target);
    return QUrl::fromLocalFile(ShippedFilesFolder(programFolder) + target);
}

bool OpenWithDesktop(const QString& target, const QString& programFolder)
{
    const QUrl url = DesktopTarget(target, programFolder);
    return (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile())) && QDesktopServices::openUrl(url);
}

} // namespace calvetta::widgets
