// Editing the message's HTML in another program: the choice of that program, kept as EXTEDITOR in the
// per-machine settings, and the round trip through a file in the data folder's temp folder.
#pragma once

#include "editor/window/editor_workspace.h"

#include <optional>

class QWidget;

namespace calvetta::editor {

// The "Select External HTML Editor" dialog, opened on `current`; stores a new choice itself. True when
// the user closed it with OK and a program is named.
bool RunSelectExternalEditor(EditorContext& context, const QString& current, QWidget* owner);

// Hands `html` to the external editor and returns what the user saved there, prepared as an import;
// the message's HTML stays as it was (nothing comes back) when no editor is chosen, the file cannot
// be written or read back, or the user discards the changes.
std::optional<QString> EditInExternalEditor(EditorWorkspace& workspace, const QString& html, QWidget* owner);

} // namespace calvetta::editor
