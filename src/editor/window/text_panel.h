// Tab 0: the plain-text part of the message, with its strip of buttons (load, save, from the HTML,
// clear, copy, paste, cut, undo, help).
#pragma once

#include "editor/window/editor_workspace.h"

#include <QWidget>

namespace calvetta::editor {

class TextPanel : public QWidget
{
    Q_OBJECT
public:
    TextPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);

    QString text() const;
    void SetText(const QString& text); // does not mark the message modified

    // The load button: asks for a text file and puts its text in place of the message's text.
    void OnLoadText();
    // Puts `text` in place of the selection and gives the editor the focus (a field placeholder).
    void PasteText(const QString& text);
    // View mode: the text and every button but help can no longer be used.
    void DisableEditing();
};

} // namespace calvetta::editor
