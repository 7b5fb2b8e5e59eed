// What fills the main window: the tab band at the top (one button per tab and the logo), the selected
// tab in the middle, and the service band at the bottom (start or stop, options and synchronise on the
// left, the three-line application log in the middle, the service log, "New" and the manual on the
// right).
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "gui/shell/service_link.h"
#include "gui/tabs/tab_page.h"

#include <functional>
#include <map>

#include <QWidget>

class QListWidget;
class QStackedWidget;

namespace calvetta::widgets {
class LinkButton;
class LogoWidget;
} // namespace calvetta::widgets

namespace calvetta::gui {

// Makes the six tabs as children of the given parent (MakeTabs in the program, small tabs in a test).
using TabsMaker = std::function<std::map<View, TabPage*>(AppState&, QWidget*)>;

class MainView : public QWidget
{
    Q_OBJECT

public:
    // The commands' actions must be defined already: the tabs and the buttons take theirs.
    MainView(AppState& state, const TabsMaker& makeTabs, QWidget* parent = nullptr);

    const std::map<View, TabPage*>& tabs() const { return m_tabs; }
    TabPage* Tab(View view) const;
    // The selected tab; selecting it again does nothing.
    void SelectTab(View view);
    std::optional<View> selectedTab() const { return m_selected; }

    // The service link's hold on the service buttons: a button works when the link allows it and its
    // command has a handler.
    void SetServiceButton(ServiceButton button, bool enabled, std::optional<bool> visible);

    widgets::LinkButton* TabButton(View view) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* MakeTabBand();
    QWidget* MakeServiceBand();
    widgets::LinkButton* MakeCommandButton(Command command, int caption, const char* iconName,
                                           QWidget* parent, const char* objectName);
    void UpdateButton(widgets::LinkButton* button);

    AppState& m_state;
    QStackedWidget* m_stack = nullptr;
    std::map<View, TabPage*> m_tabs;
    std::map<View, widgets::LinkButton*> m_tabButtons;
    std::map<ServiceButton, widgets::LinkButton*> m_serviceButtons;
    QListWidget* m_log = nullptr;
    widgets::LogoWidget* m_logo = nullptr;
    std::optional<View> m_selected;
};

} // namespace calvetta::gui
