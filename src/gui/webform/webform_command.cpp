#include "gui/webform/webform_command.h"

namespace calvetta::gui {

WebformCommand::WebformCommand(AppState& state) : m_state(state)
{}

} // namespace calvetta::gui
