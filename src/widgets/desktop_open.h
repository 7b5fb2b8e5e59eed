// Opening a file, folder or web address with the desktop's own handler, as the help buttons and the
// log commands do.
#pragma once

#include <QString>
#include <QUrl>

namespace calvetta::widgets {

// What `target` names: an address with a scheme ("https://…", "mailto:…", "tel:…") as it stands, an
// absolute path as a file, and anything else as a file among the shipped files of `programFolder`
// (ShippedFilesFolder; the manual's pages are given that way).
QUrl DesktopTarget(const QString& target, const QString& programFolder);

// Opens DesktopTarget(target, programFolder). False when a file is not there or the desktop has no
// handler: the handler itself would start and say nothing.
bool OpenWithDesktop(const QString& target, const QString& programFolder);

} // namespace calvetta::widgets
