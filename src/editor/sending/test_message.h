// The test message: the open message, saved as a copy, sent once to an address of the author's own, the
// way the list's mailings go out, personalised with the first member's values when asked.
#pragma once

#include "editor/window/editor_workspace.h"

namespace calvetta::editor {

// Shows the test dialog for the message copy at `copyPath` while the main window is disabled, and
// returns when it closes; the sending runs on a worker thread, and the dialog cannot be closed while it
// runs.
void RunTestMessage(EditorWorkspace& workspace, const QString& copyPath);

} // namespace calvetta::editor
