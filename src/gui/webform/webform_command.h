// The command "Webform Generator": the wizard that puts a subscription form for the selected list into
// a page of the administrator's web site, with the mail script that the form posts to.
#pragma once

namespace calvetta::gui {

class AppState;

class WebformCommand
{
public:
    // The page is chosen with the program's file choosers (AppState::files).
    explicit WebformCommand(AppState& state);

    // Shows the lists tab and runs the wizard for its selected list; with none selected, says so.
    void Run();

private:
    AppState& m_state;
};

} // namespace calvetta::gui
