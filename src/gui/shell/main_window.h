// The one top-level window of the main program. It defines every command's action (the menus are one
// table), builds the main view with the tabs, wires the commands of the shell, shows the status bar's
// five panes, runs the start-up actions half a second after it is built and then the service poll, which
// is armed again a second after each poll ends, so that polls never overlap. Closing it stores the
// column widths, the window's place and the settings; the service keeps running.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/main_view.h"
#include "gui/shell/service_link.h"

#include <array>
#include <memory>

#include <QMainWindow>

class QLabel;
class QTimer;

namespace calvetta::gui {

class ListSettingsCommand;
class ProgramOptionsCommand;
class ServiceCommands;
class UpdateCommands;
class WebformCommand;
class WindowCommands;

class MainWindow : public QMainWindow, public ServiceDisplay
{
    Q_OBJECT

public:
    // `readState` replaces the service's state for a test; empty means the real service.
    MainWindow(AppState& state, const TabsMaker& makeTabs, ServiceStateReader readState = {});
    ~MainWindow() override;

    MainView* view() const { return m_view; }
    ServiceLink& serviceLink() { return *m_link; }
    ServiceCommands& serviceCommands() { return *m_serviceCommands; }
    UpdateCommands& updateCommands() { return *m_updates; }
    QLabel* pane(int index) const { return m_panes.at(static_cast<std::size_t>(index)); }

    // A later start asked this window to show itself: restored and raised.
    void ShowUi();

    // ServiceDisplay
    void ShowRow(int row, const QString& text) override;
    void ShowPane(int pane, const QString& text) override;
    void SetButton(ServiceButton button, bool enabled, std::optional<bool> visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void DefineCommands();
    void BuildMenus();
    void BuildStatusBar();
    void RunStartActions();
    void PollAndRearm();

    AppState& m_state;
    MainView* m_view = nullptr;
    std::array<QLabel*, 5> m_panes{};
    std::unique_ptr<ServiceCommands> m_serviceCommands;
    std::unique_ptr<WindowCommands> m_windowCommands;
    std::unique_ptr<ListSettingsCommand> m_listSettings;
    std::unique_ptr<ProgramOptionsCommand> m_programOptions;
    std::unique_ptr<WebformCommand> m_webform;
    std::unique_ptr<UpdateCommands> m_updates;
    std::unique_ptr<ServiceLink> m_link;
    QTimer* m_pollTimer = nullptr;
};

// The window's title: text 49 with the version, and text 52 in client mode.
QString MainWindowTitle(const AppState& state);

} // namespace calvetta::gui
