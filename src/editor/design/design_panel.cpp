// Placeholder that lets the program link until this piece is built.
#include "editor/design/design_panel.h"

namespace calvetta::editor {

DesignPanel::DesignPanel(EditorWorkspace&, QWidget* parent) : QWidget(parent)
{}
void DesignPanel::LoadHtml(const QString&)
{}
QString DesignPanel::DocumentHtml()
{
    return {};
}
bool DesignPanel::edited() const
{
    return false;
}
void DesignPanel::OnOpenHtml()
{}
void DesignPanel::PasteText(const QString&)
{}
void DesignPanel::FocusSurface()
{}
void DesignPanel::DisableEditing()
{}

} // namespace calvetta::editor
