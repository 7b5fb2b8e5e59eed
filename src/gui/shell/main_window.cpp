#include "gui/shell/main_window.h"

#include "gui/settings/list_settings.h"
#include "gui/settings/program_options.h"
#include "gui/shell/menu_table.h"
#include "gui/shell/service_commands.h"
#include "gui/shell/window_commands.h"
#include "gui/update/update_commands.h"
#include "gui/webform/webform_command.h"
#include "widgets/logo.h"
#include "widgets/window_placement.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace calvetta::gui {

namespace {

constexpr int kStartActionsDelay = 500; // ms after the window is built
constexpr int kPollInterval = 1000;     // ms from the end of one poll to the start of the next

// The status bar's panes, as wide as the texts they take, in characters.
constexpr int kPaneCharacters[] = {22, 22, 18, 18, 18};

} // namespace

QString MainWindowTitle(const AppState& state)
{
    QString title = state.texts.Format(Text::WindowTitle, {kVersionText});
    if (state.settings.clientMode)
        title += QLatin1Char(' ') + state.Text(Text::ClientModeTitle);
    return title;
}

MainWindow::MainWindow(AppState& state, const TabsMaker& makeTabs, ServiceStateReader readState)
    : m_state(state)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowIcon(widgets::LogoIcon());
    setWindowTitle(MainWindowTitle(state));
    state.mainWindow = this;

    DefineCommands();
    // The handlers first: the tabs' links take their enabled state from the actions.
    m_listSettings = std::make_unique<ListSettingsCommand>(state);
    m_programOptions = std::make_unique<ProgramOptionsCommand>(state);
    m_webform = std::make_unique<WebformCommand>(state);
    m_updates = std::make_unique<UpdateCommands>(state);
    m_view = new MainView(state, makeTabs, this);
    setCentralWidget(m_view);
    m_serviceCommands = std::make_unique<ServiceCommands>(state);
    m_windowCommands = std::make_unique<WindowCommands>(state, [this] { close(); });
    BuildMenus();
    BuildStatusBar();
    if (!readState)
        readState = [this] { return m_serviceCommands->State(); };
    m_link = std::make_unique<ServiceLink>(state, *this, std::move(readState));

    m_view->SelectTab(View::Lists);
    state.Log(state.Text(Text::ProgramStarted));

    setMinimumSize(widgets::MainWindowMinimum(*this));
    widgets::RestoreWindowPlacement(*this, state.settings.localSettingsPath, widgets::kMainWindowSection);

    m_pollTimer = new QTimer(this);
    m_pollTimer->setObjectName(QStringLiteral("pollTimer"));
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(kPollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, &MainWindow::PollAndRearm);
    QTimer::singleShot(kStartActionsDelay, this, &MainWindow::RunStartActions);
}

MainWindow::~MainWindow()
{
    m_state.SetLogSink({});
    m_state.SetTabSelector({});
    if (m_state.mainWindow == this)
        m_state.mainWindow = nullptr;
}

void MainWindow::DefineCommands()
{
    for (const MenuEntry& entry : MenuTable())
        m_state.commands->Define(entry.command, m_state.Text(entry.text), QLatin1String(entry.icon));
}

void MainWindow::BuildMenus()
{
    std::array<QMenu*, kMenuPopups> popups{};
    for (int popup = 0; popup < kMenuPopups; ++popup) {
        popups[popup] = menuBar()->addMenu(m_state.texts.At(popup));
        popups[popup]->setObjectName(QStringLiteral("menu%1").arg(popup));
    }
    QMenu* tracking = nullptr;
    for (const MenuEntry& entry : MenuTable()) {
        QMenu* menu = popups[entry.popup];
        if (entry.tracking) {
            if (!tracking) {
                menu->addSeparator();
                tracking = menu->addMenu(QIcon::fromTheme(QStringLiteral("view-statistics")),
                                         m_state.Text(Text::MenuTracking));
                tracking->setObjectName(QStringLiteral("trackingMenu"));
            }
            menu = tracking;
        }
        if (entry.separatorBefore)
            menu->addSeparator();
        menu->addAction(m_state.commands->Action(entry.command));
    }
}

void MainWindow::BuildStatusBar()
{
    for (std::size_t pane = 0; pane < m_panes.size(); ++pane) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QStringLiteral("statusPane%1").arg(pane));
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * kPaneCharacters[pane]);
        label->setFrameShape(QFrame::NoFrame);
        m_panes[pane] = label;
        statusBar()->addWidget(label);
    }
    statusBar()->setSizeGripEnabled(true);
}

void MainWindow::RunStartActions()
{
    if (m_state.settings.autoUpdate && m_updates->PromptNewVersion(this) == PromptOutcome::Ending)
        return; // the program ends, so that the new version can be installed
    if (m_state.lists.empty())
        m_state.commands->Run(Command::NewMemberList);
    m_pollTimer->start();
}

void MainWindow::PollAndRearm()
{
    m_link->Poll();
    if (m_state.mainWindow == this && isVisible())
        m_pollTimer->start();
}

void MainWindow::ShowUi()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::ShowRow(int row, const QString& text)
{
    if (TabPage* tasks = m_view->Tab(View::Tasks); tasks && tasks->details())
        tasks->details()->SetValue(row, text);
}

void MainWindow::ShowPane(int pane, const QString& text)
{
    if (pane >= 0 && pane < static_cast<int>(m_panes.size()))
        m_panes[static_cast<std::size_t>(pane)]->setText(text);
}

void MainWindow::SetButton(ServiceButton button, bool enabled, std::optional<bool> visible)
{
    m_view->SetServiceButton(button, enabled, visible);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // For good: a poll due while the window goes does nothing.
    m_state.pollEnabled = false;
    m_pollTimer->stop();
    for (const auto& [view, tab] : m_view->tabs())
        if (tab->mainList())
            tab->mainList()->StoreWidths();
    // Nobody is left to answer a box: the log keeps what was lost.
    QStringList failed;
    if (!widgets::SaveWindowPlacement(*this, m_state.settings.localSettingsPath, widgets::kMainWindowSection))
        failed << m_state.settings.localSettingsPath;
    QStringList failedSettings;
    if (!m_state.settings.SaveConfig(&failedSettings))
        for (const QString& file : failedSettings)
            if (!failed.contains(file))
                failed << file;
    if (!failed.isEmpty())
        m_state.Log(m_state.texts.Format(Text::PlacementNotSaved, {failed.join(QStringLiteral(", "))}));
    event->accept();
}

} // namespace calvetta::gui
