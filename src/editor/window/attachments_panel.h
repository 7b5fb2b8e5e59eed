// Tab 5: what is sent along with the message, its attachments and its embedded images, one row each,
// with buttons to add a file, add an image and remove a row.
#pragma once

#include "editor/window/editor_workspace.h"

#include <vector>

#include <QWidget>

class QToolButton;
class QTreeWidget;

namespace calvetta::editor {

// The MIME type of an added image file by its extension, in any case; empty for one not in the table.
QString AddedFileType(const QString& path);

class AttachmentsPanel : public QWidget
{
    Q_OBJECT
public:
    AttachmentsPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Empties the list and fills it from the message: one row per attachment (path, "Attachment",
    // "Attachment", "<size> Bytes"), then one per embedded image (path, content id, type, size).
    void RefillRows();
    // The add-file button: asks for a file and attaches it; its row goes on top.
    void OnAddFile();
    // The add-image button: asks for an image and embeds it under its lower-case file name as content
    // id; its row goes at the bottom.
    void OnAddImage();
    // The remove button: takes the chosen row's file out of the message.
    void OnRemoveFile();
    // View mode: the add and remove buttons can no longer be used; the list stays.
    void DisableEditing();

    QTreeWidget* list() const { return m_list; }

private:
    EditorWorkspace& m_workspace;
    EditorContext& m_context;
    QTreeWidget* m_list = nullptr;
    std::vector<QToolButton*> m_buttons;
};

} // namespace calvetta::editor
