// Placeholder that lets the program link until this piece is built.
#include "editor/window/text_panel.h"

namespace calvetta::editor {

TextPanel::TextPanel(EditorWorkspace&, QWidget* parent) : QWidget(parent)
{}
QString TextPanel::text() const
{
    return {};
}
void TextPanel::SetText(const QString&)
{}
void TextPanel::OnLoadText()
{}
void TextPanel::PasteText(const QString&)
{}
void TextPanel::DisableEditing()
{}

} // namespace calvetta::editor
