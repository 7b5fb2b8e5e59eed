// Where a main window stood when it was last closed, kept as TOP, BOTTOM, LEFT and RIGHT in a section of
// the per-machine settings file, and put back at the next start; stored values that would not give a
// usable window give a default rectangle centred on the desktop.
#pragma once

#include <optional>

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace calvetta::widgets {

// The main program's section, and the key of the top edge, which is written with the others whenever a
// window closes: a main window that was never closed has none.
inline const QString kMainWindowSection = QStringLiteral("MAINSCREEN");
inline const QString kPlacementTopKey = QStringLiteral("TOP");

// The smallest main window the programs lay out for; a smaller screen lowers it to the screen's size.
inline constexpr QSize kMainWindowMinimum{1015, 700};

// The edges to store for a window with this frame: nothing for a minimised window. A maximised window's
// frame is moved in by the amount it reaches above the screen; a negative edge stores all four as 0.
std::optional<QRect> PlacementToStore(const QRect& frame, bool minimised, bool maximised);

// The rectangle to show from the stored edges (left, top, right, bottom; a QRect's right() and bottom()
// are one less). Edges too small for `minimum`, negative, or beyond the virtual screen give the default
// rectangle of a `desktop`-sized desktop: about half the surplus over the minimum, centred.
QRect PlacementToShow(int left, int top, int right, int bottom, const QSize& minimum,
                      const QSize& virtualScreen, const QSize& desktop);

// False when the edges could not be written; a minimised window stores nothing, and that is no failure.
bool SaveWindowPlacement(const QWidget& window, const QString& localSettingsPath, const QString& section);
void RestoreWindowPlacement(QWidget& window, const QString& localSettingsPath, const QString& section);

// The main window's minimum on this screen.
QSize MainWindowMinimum(const QWidget& window);

} // namespace calvetta::widgets
