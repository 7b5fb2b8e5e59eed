#include "widgets/icon_theme.h"

#include <QIcon>

namespace calvetta::widgets {

void UseIconTheme()
{
    const QString fallback = QString::fromLatin1(kFallbackIconTheme);
    // Without a desktop session Qt reports "hicolor", which holds almost nothing.
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(fallback);
    QIcon::setFallbackThemeName(fallback);
}

} // namespace calvetta::widgets
