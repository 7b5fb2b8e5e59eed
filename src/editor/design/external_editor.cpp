// Placeholder that lets the program link until this piece is built.
#include "editor/design/external_editor.h"

namespace calvetta::editor {

void RunSelectExternalEditor(EditorContext&, const QString&, QWidget*)
{}
std::optional<QString> EditInExternalEditor(EditorWorkspace&, const QString&, QWidget*)
{
    return std::nullopt;
}

} // namespace calvetta::editor
