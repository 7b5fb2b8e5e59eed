// Placeholder that lets the program link until this piece is built.
#include "editor/sending/test_message.h"

namespace calvetta::editor {

void RunTestMessage(EditorWorkspace&, const QString&)
{}

} // namespace calvetta::editor
