// The command "Program Options": the sheet of the settings that belong to no list.
#pragma once

namespace calvetta::gui {

class AppState;

class ProgramOptionsCommand
{
public:
    explicit ProgramOptionsCommand(AppState& state);

private:
    AppState& m_state;
};

} // namespace calvetta::gui
