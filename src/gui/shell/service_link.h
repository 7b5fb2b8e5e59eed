// The main program's side of the link to the service: once a second it takes the refresh request that
// the service, the editor or the wizard left in the command file, reads the service's state, and shows
// the state, the current job and its progress in the tasks tab's status rows, the status bar and the
// application log. Values are shown again only when they change, so an unchanged file writes nothing.
#pragma once

#include "gui/shell/app_state.h"
#include "texts/tavo_texts.h"

#include <functional>
#include <optional>

namespace calvetta::gui {

// The buttons of the main view that follow the service's state.
enum class ServiceButton
{
    Start,
    Stop,
    Synchronize,
};

// Where the poll shows what it reads; the main window is one, a test another.
class ServiceDisplay
{
public:
    virtual ~ServiceDisplay() = default;
    // Rows 0 to 9 of the tasks tab's status list.
    virtual void ShowRow(int row, const QString& text) = 0;
    // Panes 0 to 4 of the status bar.
    virtual void ShowPane(int pane, const QString& text) = 0;
    // `visible` unset leaves the button shown or hidden as it is.
    virtual void SetButton(ServiceButton button, bool enabled, std::optional<bool> visible = {}) = 0;
};

// The service's state as the poll reads it: Stopped, Running or StopPending of ShownServiceState, or
// nullopt when this account may not learn it.
using ServiceStateReader = std::function<std::optional<int>()>;

class ServiceLink
{
public:
    ServiceLink(AppState& state, ServiceDisplay& display, ServiceStateReader readState);

    // One poll; nothing while the poll switch is off.
    void Poll();

private:
    void TakeRefreshRequest();
    int ReadState();
    void ShowStateChange();
    std::optional<Text> ShowActivity(bool& mailingStarted);
    void ShowCurrentJob();
    void ShowProgress();
    void ShowEventText();
    QString Formatted(Text text, const QString& value) const;

    AppState& m_state;
    ServiceDisplay& m_display;
    ServiceStateReader m_readState;
};

// The synchronise request: "SAR" for the service, and the next event text is logged even when it
// repeats the last one. False when an earlier command still waits for the service.
bool RequestSynchronize(AppState& state);

} // namespace calvetta::gui
