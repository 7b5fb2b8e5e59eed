// The light grey strip of flat tool buttons that stands over the design view and over the HTML source,
// made one way for both.
#pragma once

#include <QString>

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace calvetta::editor {

// Gives `strip` its background and returns its row, for the caller to fill.
QHBoxLayout* MakeToolStripRow(QWidget* strip);

// One button of a strip, named `objectName`, with the theme icon `icon` and `tooltip`.
QToolButton* MakeStripButton(const char* objectName, const char* icon, const QString& tooltip);

} // namespace calvetta::editor
