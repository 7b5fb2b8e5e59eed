// Where the editor's window stands: kept as TOP, BOTTOM, LEFT and RIGHT in section IEDITOR of the
// per-machine settings when the editor closes, and put back at the next start. A stored rectangle that
// is too small, negative or beyond the screen gives the first start's rectangle.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace calvetta::editor {

inline constexpr QSize kEditorMinimum{980, 550};

// The first start's window on a desktop of this size: from (10, 10), a fifth of the surplus width over
// the minimum and two thirds of the surplus height added to it, kept clear of the desktop's edges.
QRect FirstStartRect(const QSize& desktop);

// The rectangle to show from the stored edges (right and bottom are the edges, not the last pixels).
QRect EditorWindowRect(int left, int top, int right, int bottom, const QSize& virtualScreen,
                       const QSize& desktop);

void RestoreEditorWindowRect(QWidget& window, const QString& localSettingsPath);
void SaveEditorWindowRect(const QWidget& window, const QString& localSettingsPath);

} // namespace calvetta::editor
