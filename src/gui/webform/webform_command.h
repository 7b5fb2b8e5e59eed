// The command "Webform Generator": the wizard that puts a subscription form for the selected list into
// a page of the administrator's web site, with the mail script that the form posts to.
#pragma once

namespace calvetta::gui {

class AppState;

class WebformCommand
{
public:
    explicit WebformCommand(AppState& state);

private:
    AppState& m_state;
};

} // namespace calvetta::gui
