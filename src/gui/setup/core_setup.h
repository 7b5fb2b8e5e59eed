// The core setup: puts the machine into working order for the main program and the service. It shows the
// first-run setup wizard, then makes the data folder, links or creates the database, installs the
// service as chosen (or none in client mode), saves the settings and creates the main tables. After a
// failed pass the wizard comes back with the values last entered, until a pass succeeds or the wizard is
// cancelled. Start-up runs it when nothing usable is configured, the command CoreSetup on request.
#pragma once

#include "gui/setup/setup_choices.h"
#include "gui/shell/app_state.h"

namespace calvetta::gui {

// True when the program is configured afterwards (DBLINK and DATADIR set and the database open); a
// cancelled setup on a configured machine leaves it configured.
bool RunCoreSetup(AppState& state);

namespace setup {

// The choices that the wizard starts from: the current data folder or the default one, the own database,
// the service starting with the computer under the own account.
SetupChoices DefaultChoices(const AppState& state);

// The connect string that a pass starts from: the data folder's own file, or its old one when only that
// is there.
QString PassConnectString(const SetupChoices& choices);

// One pass over the wizard's choices, without the wizard: the data folder, the database, the service,
// the settings and the tables. True when the program is configured by it; false after the user was told
// why not.
bool CarryOutSetup(AppState& state, const SetupChoices& choices);

} // namespace setup
} // namespace calvetta::gui
