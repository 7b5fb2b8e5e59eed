// The command "Program Options": the sheet of the settings that belong to no list. The sheet works on
// copies; only OK gives them back to the settings and stores them.
#pragma once

namespace calvetta::gui {

class AppState;

// Stores the settings of both settings files; when a file cannot be written, the user is told which and
// false comes back.
bool StoreProgramSettings(AppState& state);

class ProgramOptionsCommand
{
public:
    explicit ProgramOptionsCommand(AppState& state);

    // Shows the sheet; on OK takes its values, stores them and logs that.
    void Run();

private:
    AppState& m_state;
};

} // namespace calvetta::gui
