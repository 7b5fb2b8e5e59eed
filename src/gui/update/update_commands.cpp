#include "gui/update/update_commands.h"

namespace calvetta::gui {

UpdateCommands::UpdateCommands(AppState& state) : m_state(state)
{}

} // namespace calvetta::gui
