// The message's head above the six pages: the banner buttons, the list, the From line, the recipient
// form, the subject, the description and the Fields box with its three insert buttons, and the tab bar
// that switches between the text, the previews, the design view, the HTML source and the attachments.
// The form owns the six panels.
#pragma once

#include "editor/window/editor_workspace.h"
#include "storage/list_record.h"

#include <QWidget>

namespace calvetta::editor {

class HeaderForm : public QWidget
{
    Q_OBJECT
public:
    HeaderForm(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Selects the page and shows it, running what leaving the old page and entering the new one runs.
    void ShowTab(EditorTab tab);
    EditorTab currentTab() const;

    // The chosen list: its position in the context's list chain, or -1; nullptr when none is chosen.
    int listIndex() const;
    const storage::CListRecord* selectedList() const;

    // Rebuilds the preview page that is showing, for the member it shows (after Open).
    void UpdatePreview();
};

} // namespace calvetta::editor
