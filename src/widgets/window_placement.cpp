#include "widgets/window_placement.h"

#include "platform/profile.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace calvetta::widgets {

namespace {

const QString& kTop = kPlacementTopKey;
const QString kBottom = QStringLiteral("BOTTOM");
const QString kLeft = QStringLiteral("LEFT");
const QString kRight = QStringLiteral("RIGHT");

// Half of what the desktop has beyond the minimum in width, a third in height; 50 pixels kept free where
// the window would fill the desktop, but never below the minimum width less ten.
QRect DefaultPlacement(const QSize& minimum, const QSize& desktop)
{
    const int w = desktop.width(), h = desktop.height();
    const int baseWidth = minimum.width() - 65, baseHeight = minimum.height();
    int width = (w - baseWidth) / 2 + baseWidth;
    int height = (2 * h - 2 * baseHeight) / 3 + baseHeight;
    if (width + 50 >= w)
        width -= 50;
    if (height + 50 >= h)
        height -= 50;
    width = std::max(width, minimum.width() - 10);
    return QRect((w - width) / 2, (h - height) / 2, width, height);
}

QScreen* ScreenOf(const QWidget& window)
{
    if (QScreen* screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

std::optional<QRect> PlacementToStore(const QRect& frame, bool minimised, bool maximised)
{
    if (minimised)
        return std::nullopt;
    int left = frame.left(), top = frame.top(), right = frame.left() + frame.width(),
        bottom = frame.top() + frame.height();
    if (maximised && top < 0) {
        const int inset = -top;
        left += inset;
        top += inset;
        right -= inset;
        bottom -= inset;
    }
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        left = top = right = bottom = 0;
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

QRect PlacementToShow(int left, int top, int right, int bottom, const QSize& minimum,
                      const QSize& virtualScreen, const QSize& desktop)
{
    const bool unusable = right - left < minimum.width() || bottom - top < minimum.height() || left < 0 ||
                          top < 0 || right < 0 || bottom < 0 ||
                          (virtualScreen.width() > 0 && virtualScreen.height() > 0 &&
                           (left > virtualScreen.width() || top > virtualScreen.height()));
    if (unusable)
        return DefaultPlacement(minimum, desktop);
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

bool SaveWindowPlacement(const QWidget& window, const QString& localSettingsPath, const QString& section)
{
    // The frame's corner with the window's own size: a restore moves the frame there and sizes the inside,
    // so the window keeps its size from start to start instead of growing by its decoration.
    const QRect placed(window.frameGeometry().topLeft(), window.geometry().size());
    const auto stored = PlacementToStore(placed, window.isMinimized(), window.isMaximized());
    if (!stored)
        return true;
    return Profile(localSettingsPath)
        .WriteKeys(section, {{kTop, QString::number(stored->top())},
                             {kBottom, QString::number(stored->top() + stored->height())},
                             {kLeft, QString::number(stored->left())},
                             {kRight, QString::number(stored->left() + stored->width())}});
}

void RestoreWindowPlacement(QWidget& window, const QString& localSettingsPath, const QString& section)
{
    const Profile local(localSettingsPath);
    QScreen* screen = ScreenOf(window);
    const QSize desktop = screen ? screen->availableGeometry().size() : QSize(1280, 1024);
    const QSize virtualScreen = screen ? screen->virtualSize() : QSize();
    const QRect shown = PlacementToShow(local.ReadInt(section, kLeft, 0), local.ReadInt(section, kTop, 0),
                                        local.ReadInt(section, kRight, 0), local.ReadInt(section, kBottom, 0),
                                        MainWindowMinimum(window), virtualScreen, desktop);
    window.resize(shown.size());
    window.move(shown.topLeft());
}

QSize MainWindowMinimum(const QWidget& window)
{
    QScreen* screen = ScreenOf(window);
    if (!screen)
        return kMainWindowMinimum;
    return kMainWindowMinimum.boundedTo(screen->availableGeometry().size());
}

} // namespace calvetta::widgets
