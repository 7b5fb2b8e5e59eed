#include "gui/settings/program_options.h"

namespace calvetta::gui {

ProgramOptionsCommand::ProgramOptionsCommand(AppState& state) : m_state(state)
{}

} // namespace calvetta::gui
