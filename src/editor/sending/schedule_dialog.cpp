// Placeholder that lets the program link until this piece is built.
#include "editor/sending/schedule_dialog.h"

namespace calvetta::editor {

void RunSchedulingDialog(const QString&, const QString&, const QString&, widgets::Dialogs&)
{}

} // namespace calvetta::editor
