// Placeholder that lets the program link until this piece is built.
#include "editor/sending/preview_panel.h"

namespace calvetta::editor {

PreviewPanel::PreviewPanel(EditorWorkspace&, QWidget* parent) : QWidget(parent)
{}
void PreviewPanel::Enter(Mode)
{}
void PreviewPanel::ListChanged()
{}
void PreviewPanel::Update()
{}

} // namespace calvetta::editor
