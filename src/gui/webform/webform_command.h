// The command "Webform Generator": the wizard that puts a subscription form for the selected list into
// a page of the administrator's web site, with the mail script that the form posts to.
#pragma once

#include <memory>

namespace calvetta::widgets {
class FileDialogs;
}

namespace calvetta::gui {

class AppState;

class WebformCommand
{
public:
    // With the desktop's file choosers, or with those a test answers.
    explicit WebformCommand(AppState& state);
    WebformCommand(AppState& state, widgets::FileDialogs& files);
    ~WebformCommand();

    // Shows the lists tab and runs the wizard for its selected list; with none selected, says so.
    void Run();

private:
    AppState& m_state;
    std::unique_ptr<widgets::FileDialogs> m_ownFiles;
    widgets::FileDialogs& m_files;
};

} // namespace calvetta::gui
