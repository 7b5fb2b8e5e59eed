// Tab 2: the visual editor of the message's HTML part, a web view in design mode, under a strip of
// buttons that run its editing commands (cut, copy, paste, fonts, colours, alignment, lists, images,
// links), open and save HTML files, start the external HTML editor and open the help. The mail's own
// scripts never run in it.
#pragma once

#include "editor/window/editor_workspace.h"

#include <vector>

#include <QVariant>
#include <QWidget>

class QToolButton;

namespace calvetta::editor {

class DesignView;
struct StripButton;

class DesignPanel : public QWidget
{
    Q_OBJECT
public:
    DesignPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Replaces the document by `html` (local images as file paths), after the blanks are folded. The
    // document can be edited unless the panel is in view mode or source mode is on (the view then only
    // shows a notice); when its file cannot be written the user is told and the view stays empty.
    void LoadHtml(const QString& html);
    // The document as the view holds it now; waits for the view.
    QString DocumentHtml();
    // Whether the user changed the document since it was last loaded, by any means: when not, the
    // source is left as it stands. A document that cannot be edited is never edited.
    bool edited() const;
    // The document and the source agree again (after the source was refilled from the view).
    void ClearEdited();

    // The open button: asks for an HTML file and makes it the message's HTML part.
    void OnOpenHtml();
    // Puts `text` at the caret, in place of the selection, and gives the view the focus.
    void PasteText(const QString& text);
    void FocusSurface();
    // View mode: only the buttons of the external editor's choice and of the help stay usable.
    void DisableEditing();

    // The view itself, for the tests that type into it.
    DesignView* view() const { return m_view; }

private:
    QWidget* MakeStrip();
    void RunStripButton(const StripButton& button);
    // Runs an editing command of the document; false when the document does not offer it now.
    bool RunCommand(const QString& command, const QVariant& value = {}, bool needsEnabled = true);
    QVariant CommandValue(const QString& command);
    void HoldSelection();
    void OnNewDocument();
    void OnSaveHtml();
    void OnFontFace();
    void OnFontSize();
    void OnTextColour();
    void OnInsertImage();
    void OnInsertLink();
    void OnExternalEditor();
    void OnKeyTyped(bool changesDocument);
    void OnDocumentChanged();
    void MarkEdited();

    EditorWorkspace& m_workspace;
    DesignView* m_view = nullptr;
    std::vector<QToolButton*> m_buttons;
    bool m_edited = false;
    bool m_readOnly = false; // view mode
    bool m_locked = false;   // the document shown cannot be edited: a notice or an empty page
};

} // namespace calvetta::editor
