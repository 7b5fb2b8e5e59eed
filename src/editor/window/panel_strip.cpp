#include "editor/window/panel_strip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetta::editor {

QVBoxLayout* LayOutBelowButtonStrip(QWidget* panel, const std::vector<StripButton>& buttons,
                                    std::vector<QToolButton*>& made)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QFrame(panel);
    strip->setObjectName(QStringLiteral("buttonStrip"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    bool stretched = false;
    for (const StripButton& each : buttons) {
        if (each.atRight && !stretched) {
            row->addStretch(1);
            stretched = true;
        }
        if (each.separatorBefore) {
            auto* line = new QFrame(strip);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            row->addWidget(line);
        }
        auto* button = new QToolButton(strip);
        button->setObjectName(QLatin1String(each.name));
        button->setIcon(QIcon::fromTheme(QLatin1String(each.icon)));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        button->setToolTip(each.tooltip);
        button->setAccessibleName(each.tooltip);
        QObject::connect(button, &QToolButton::clicked, strip, each.onClick);
        row->addWidget(button);
        made.push_back(button);
    }
    if (!stretched)
        row->addStretch(1);
    layout->addWidget(strip);
    return layout;
}

} // namespace calvetta::editor
