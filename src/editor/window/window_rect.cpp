#include "editor/window/window_rect.h"

#include "platform/profile.h"
#include "widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace calvetta::editor {

namespace {

const QString kSection = QStringLiteral("IEDITOR");

QScreen* ScreenOf(const QWidget& window)
{
    if (QScreen* screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

QRect FirstStartRect(const QSize& desktop)
{
    const int w = desktop.width(), h = desktop.height();
    const int minimumWidth = kEditorMinimum.width(), minimumHeight = kEditorMinimum.height();
    int width = (w - minimumWidth) / 5 + minimumWidth;
    int height = (2 * h - 2 * minimumHeight) / 3 + minimumHeight;
    if (width + 20 >= w)
        width -= 20;
    if (height + 60 >= h)
        height -= 60;
    width = std::max(width, minimumWidth);
    return QRect(10, 10, width, height);
}

QRect EditorWindowRect(int left, int top, int right, int bottom, const QSize& virtualScreen,
                       const QSize& desktop)
{
    const bool unusable = right - left < kEditorMinimum.width() || bottom - top < kEditorMinimum.height() ||
                          left < 0 || top < 0 || right < 0 || bottom < 0 ||
                          (virtualScreen.width() > 0 && virtualScreen.height() > 0 &&
                           (left > virtualScreen.width() || top > virtualScreen.height()));
    if (unusable)
        return FirstStartRect(desktop);
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

void RestoreEditorWindowRect(QWidget& window, const QString& localSettingsPath)
{
    const Profile local(localSettingsPath);
    QScreen* screen = ScreenOf(window);
    const QSize desktop = screen ? screen->geometry().size() : QSize(1280, 1024);
    const QSize virtualScreen = screen ? screen->virtualSize() : QSize();
    const QRect shown = EditorWindowRect(
        local.ReadInt(kSection, QStringLiteral("LEFT"), 0), local.ReadInt(kSection, QStringLiteral("TOP"), 0),
        local.ReadInt(kSection, QStringLiteral("RIGHT"), 0),
        local.ReadInt(kSection, QStringLiteral("BOTTOM"), 0), virtualScreen, desktop);
    window.setMinimumSize(kEditorMinimum.boundedTo(desktop));
    window.resize(shown.size());
    window.move(shown.topLeft());
}

void SaveEditorWindowRect(const QWidget& window, const QString& localSettingsPath)
{
    widgets::SaveWindowPlacement(window, localSettingsPath, kSection);
}

} // namespace calvetta::editor
