// Tabs 1 and 3: the message as one member of the chosen list would receive it, the text part or the
// HTML part, with its To and Subject lines and buttons that step through the list's members in address
// order. Links clicked in the preview are not followed: their target is shown instead.
#pragma once

#include "editor/window/editor_workspace.h"

#include <QWidget>

namespace calvetta::editor {

class PreviewPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Mode
    {
        Text,
        Html,
    };

    PreviewPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Entering tab 1 or 3: shows the first member in that mode.
    void Enter(Mode mode);
    // Another list was chosen while a preview shows: starts again from the list's first member.
    void ListChanged();
    // Rebuilds the preview for the member it shows (after a message was opened).
    void Update();
};

} // namespace calvetta::editor
