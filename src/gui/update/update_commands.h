// The command "Update Manager", the question whether to get a newer version, and the update requests of
// the start-up. A newer version is offered when the update information last fetched names one; taking
// the offer opens the download page, stops the service and ends the program, so that the new version
// can be installed.
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace calvetta::gui {

class AppState;

// Whether MAINSCREEN TOP is unset (or "UNK"): the main window has never been closed on this machine.
bool IsFirstStart(const QString& localSettingsPath);

// Before the main window: the update information is fetched, and a first start is announced. Both wait
// for their request and say nothing of its outcome; without an update host nothing is asked.
void RunStartRequests(AppState& state);

enum class PromptOutcome
{
    NothingToAsk, // no newer version is known
    Declined,
    Ending, // the download page is open and the program is ending
};

class UpdateCommands
{
public:
    // Handles Command::UpdateManager.
    explicit UpdateCommands(AppState& state);

    // Asks, in a box owned by `owner`, when the numbers fetched name a version newer than this one.
    PromptOutcome PromptNewVersion(QWidget* owner);
    // Fetches again and asks; when there is nothing to ask, says that no newer version was found.
    void CheckUpdate(QWidget* owner);
    // The update manager, modal over the main window.
    void OpenManager();

    // What Yes does, in this order: the download page opened with the desktop, the service stopped
    // without its question, and the program ended. A test puts its own in their place.
    struct Hooks
    {
        std::function<void(const QString& address)> openPage;
        std::function<void(QWidget* owner)> stopService;
        std::function<void(int exitCode)> endProgram;
    };
    Hooks hooks;

private:
    AppState& m_state;
};

} // namespace calvetta::gui
