// The message's HTML exists twice while it is edited: as the source that the message stores (with
// "cid:" references) and as the design view's document (with the local image files). These four move
// it between the two forms.
#pragma once

#include "editor/window/editor_workspace.h"

#include <QString>

namespace calvetta::editor {

// Puts `html` (stored form) into the design view, with its "cid:" references turned into local files.
void LoadDesignHtml(EditorWorkspace& workspace, const QString& html);
// Refills the design view from the source page; in source mode the view shows only a notice.
void SyncSourceToDesign(EditorWorkspace& workspace);
// The design view's document in stored form: cleaned, images embedded, "cid:" references.
QString GetDesignHtml(EditorWorkspace& workspace);
// Refills the source page from the design view, when the view was edited and source mode is off.
void SyncDesignToSource(EditorWorkspace& workspace);

} // namespace calvetta::editor
