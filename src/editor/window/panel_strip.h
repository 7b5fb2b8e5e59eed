// The strip of tool buttons above the text and the attachments: theme icons with the texts' tooltips,
// made from a table, on the light band the panels share.
#pragma once

#include <functional>
#include <vector>

#include <QString>

class QVBoxLayout;
class QToolButton;
class QWidget;

namespace calvetta::editor {

struct StripButton
{
    const char* name; // object name
    const char* icon;
    QString tooltip;
    std::function<void()> onClick;
    bool separatorBefore = false;
    bool atRight = false; // help stands apart at the strip's right end
};

// Lays out `panel` as the strip, with its buttons in the order of `buttons`, above what the panel adds
// to the returned layout.
QVBoxLayout* LayOutBelowButtonStrip(QWidget* panel, const std::vector<StripButton>& buttons,
                                    std::vector<QToolButton*>& made);

} // namespace calvetta::editor
