// Tab 0: the plain-text part of the message, with its strip of buttons (load, save, from the HTML,
// clear, copy, paste, cut, undo, help).
#pragma once

#include "editor/window/editor_workspace.h"

#include <vector>

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

namespace calvetta::editor {

class TextPanel : public QWidget
{
    Q_OBJECT
public:
    TextPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);

    QString text() const;
    void SetText(const QString& text); // does not mark the message modified

    // The load button: asks for a text file and puts its text in place of the message's text. A file
    // that cannot be read is reported and leaves the text as it was.
    void OnLoadText();
    // The save button: writes the text to a file of the user's choice.
    void OnSaveText();
    // The text of the HTML part: converted from the source in source mode, else the design view's
    // rendered page by way of the clipboard. The text holds at most 524288 characters: a longer file,
    // paste or conversion is refused with a message and leaves the text as it was.
    void OnTextFromHtml();
    // Asks, then empties the text.
    void OnClearText();
    // Puts `text` in place of the selection and gives the editor the focus (a field placeholder).
    void PasteText(const QString& text);
    // View mode: the text and every button but help can no longer be used.
    void DisableEditing();

private:
    // Marks the message modified, then runs the edit's own command (copy, paste, cut, undo).
    void EditCommand(void (QPlainTextEdit::*command)());
    void CopyRenderedPage();
    void TellTooLong();

    EditorWorkspace& m_workspace;
    EditorContext& m_context;
    QPlainTextEdit* m_edit = nullptr;
    std::vector<QToolButton*> m_buttons;
    bool m_loading = false;
};

} // namespace calvetta::editor
