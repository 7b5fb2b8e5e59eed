// Placeholder that lets the program link until this piece is built.
#include "editor/sending/link_info_dialog.h"

namespace calvetta::editor {

void ShowLinkInfo(EditorContext&, const QString&, QWidget*)
{}

} // namespace calvetta::editor
