// The start of the main program: one copy per documents folder, the settings, the language, the check
// of the data folder (with the first-run setup where nothing usable is configured), the service's start,
// and the main window. Every failure before the window ends the program after telling the user why.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/main_view.h"

#include <functional>

namespace calvetta::gui {

// The first-run setup: true when the program is configured afterwards.
using SetupRunner = std::function<bool(AppState&)>;

struct StartParts
{
    TabsMaker makeTabs;
    SetupRunner runSetup;
    QString programFolder; // empty: the folder of the running program
};

// The whole life of the program: its exit code. The application object must exist.
int RunMainProgram(const StartParts& parts, widgets::Dialogs& dialogs);

// The data folder's check before the window: the embedded database's driver, the data format, the data
// folder as the working folder, the database, and the setup when that leaves the program unconfigured.
// False, after the user was told, when the program must end.
bool CheckDataDirectory(AppState& state, const SetupRunner& runSetup);

// The fixed texts of the start-up checks.
inline const QString kIncompatibleVersionCaption = QStringLiteral("Incompatible Version");
inline const QString kIncompatibleVersionText =
    QStringLiteral("The selected data-directory contains data from an old version, which is not compatible "
                   "with the current version.\nPlease use a different data-directory or use \"Express "
                   "Setup\"!");

} // namespace calvetta::gui
