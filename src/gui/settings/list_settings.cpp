#include "gui/settings/list_settings.h"

namespace calvetta::gui {

void EditListSettings(AppState&, storage::CListRecord*)
{}

ListSettingsCommand::ListSettingsCommand(AppState& state) : m_state(state)
{}

} // namespace calvetta::gui
