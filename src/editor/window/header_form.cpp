// Placeholder that lets the program link until this piece is built.
#include "editor/window/header_form.h"

namespace calvetta::editor {

HeaderForm::HeaderForm(EditorWorkspace&, QWidget* parent) : QWidget(parent)
{}
void HeaderForm::ShowTab(EditorTab)
{}
EditorTab HeaderForm::currentTab() const
{
    return EditorTab::Design;
}
int HeaderForm::listIndex() const
{
    return -1;
}
const storage::CListRecord* HeaderForm::selectedList() const
{
    return nullptr;
}
void HeaderForm::UpdatePreview()
{}

} // namespace calvetta::editor
