// Placeholder that lets the program link until this piece is built.
#include "editor/design/template_gallery.h"

namespace calvetta::editor {

std::optional<TemplateChoice> RunTemplateGallery(EditorContext&, bool, QWidget*)
{
    return std::nullopt;
}
void BuildFromTemplate(EditorWorkspace&, const QString&, bool, bool)
{}

} // namespace calvetta::editor
