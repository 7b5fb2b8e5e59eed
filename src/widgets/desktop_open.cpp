#include "widgets/desktop_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace calvetta::widgets {

bool OpenWithDesktop(const QString& target, const QString& programFolder)
{
    QUrl url;
    if (target.contains(QLatin1String("://")))
        url = QUrl(target);
    else if (QFileInfo(target).isAbsolute())
        url = QUrl::fromLocalFile(target);
    else
        url = QUrl::fromLocalFile(programFolder + target);
    return (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile())) && QDesktopServices::openUrl(url);
}

} // namespace calvetta::widgets
