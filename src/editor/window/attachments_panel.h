// Tab 5: what is sent along with the message, its attachments and its embedded images, one row each,
// with buttons to add a file, add an image and remove a row.
#pragma once

#include "editor/window/editor_workspace.h"

#include <QWidget>

namespace calvetta::editor {

class AttachmentsPanel : public QWidget
{
    Q_OBJECT
public:
    AttachmentsPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Empties the list and fills it from the message: one row per attachment (path, "Attachment",
    // "Attachment", "<size> Bytes"), then one per embedded image (path, content id, type, size).
    void RefillRows();
    // The add-file button: asks for a file and attaches it.
    void OnAddFile();
    // View mode: the add and remove buttons can no longer be used; the list stays.
    void DisableEditing();
};

} // namespace calvetta::editor
