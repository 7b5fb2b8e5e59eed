// The editor's send mode: the "Send Message" dialog that hands one saved message copy over to the
// service as a scheduled mailing of its list, at once or at a chosen time, to all members or to a
// subset, and then ends the program.
#pragma once

#include "widgets/dialogs.h"

#include <QString>

namespace calvetta::editor {

// Shows the dialog for the message copy at `messagePath` and returns when it closes. It reads the
// settings and the language itself.
void RunSchedulingDialog(const QString& programFolder, const QString& localSettingsPath,
                         const QString& messagePath, widgets::Dialogs& dialogs);

} // namespace calvetta::editor
