#include "editor/design/tool_strip.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QWidget>

namespace calvetta::editor {

namespace {

const QColor kStripBackground(235, 236, 237);
constexpr int kIconPixels = 20;

} // namespace

QHBoxLayout* MakeToolStripRow(QWidget* strip)
{
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, kStripBackground);
    strip->setPalette(palette);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(1);
    return row;
}

QToolButton* MakeStripButton(const char* objectName, const char* icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    button->setIconSize(QSize(kIconPixels, kIconPixels));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

} // namespace calvetta::editor
