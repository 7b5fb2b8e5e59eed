// Placeholder that lets the program link until this piece is built.
#include "editor/window/attachments_panel.h"

namespace calvetta::editor {

AttachmentsPanel::AttachmentsPanel(EditorWorkspace&, QWidget* parent) : QWidget(parent)
{}
void AttachmentsPanel::RefillRows()
{}
void AttachmentsPanel::OnAddFile()
{}
void AttachmentsPanel::DisableEditing()
{}

} // namespace calvetta::editor
