// The command "Update Manager" and the update check of the start-up.
#pragma once

namespace calvetta::gui {

class AppState;

class UpdateCommands
{
public:
    explicit UpdateCommands(AppState& state);

private:
    AppState& m_state;
};

} // namespace calvetta::gui
