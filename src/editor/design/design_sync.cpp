// Placeholder that lets the program link until this piece is built.
#include "editor/design/design_sync.h"

namespace calvetta::editor {

void LoadDesignHtml(EditorWorkspace&, const QString&)
{}
void SyncSourceToDesign(EditorWorkspace&)
{}
QString GetDesignHtml(EditorWorkspace&)
{
    return {};
}
void SyncDesignToSource(EditorWorkspace&)
{}

} // namespace calvetta::editor
