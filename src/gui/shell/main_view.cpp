#include "gui/shell/main_view.h"

#include "texts/tavo_texts.h"
#include "widgets/fonts.h"
#include "widgets/link_button.h"
#include "widgets/logo.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetta::gui {

namespace {

using widgets::LinkButton;

// The tab band, left to right.
struct TabEntry
{
    View view;
    Text caption;
    const char* icon;
    const char* objectName;
};

constexpr TabEntry kTabEntries[] = {
    {View::Lists, Text::TabLists, "system-users", "listsTabButton"},
    {View::Tasks, Text::TabTasks, "mail-queue", "tasksTabButton"},
    {View::Reports, Text::TabReports, "mail-sent", "reportsTabButton"},
    {View::Stats, Text::TabStats, "view-statistics", "statsTabButton"},
    {View::Clients, Text::TabClients, "contact-new", "clientsTabButton"},
    {View::Drafts, Text::TabDrafts, "document-edit", "draftsTabButton"},
};

// The logo shows only where the band has room beside the tab buttons.
constexpr int kLogoMinimumWidth = 1350;

const char kServiceAllowed[] = "serviceAllowed";
const char kCommandProperty[] = "command";

QFrame* Band(QWidget* parent, const char* objectName)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QLatin1String(objectName));
    band->setFrameShape(QFrame::StyledPanel);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Window);
    return band;
}

} // namespace

MainView::MainView(AppState& state, const TabsMaker& makeTabs, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("mainView"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("tabStack"));
    m_tabs = makeTabs(state, m_stack);
    for (const auto& [view, tab] : m_tabs)
        m_stack->addWidget(tab);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeTabBand());
    layout->addWidget(m_stack, 1);
    layout->addWidget(MakeServiceBand());

    state.SetTabSelector([this](View view) { SelectTab(view); });
    state.SetLogSink([this](const QStringList& lines) {
        m_log->clear();
        m_log->addItems(lines);
    });
}

TabPage* MainView::Tab(View view) const
{
    const auto found = m_tabs.find(view);
    return found == m_tabs.end() ? nullptr : found->second;
}

void MainView::SelectTab(View view)
{
    if (m_selected == view)
        return;
    TabPage* tab = Tab(view);
    if (!tab)
        return;
    m_selected = view;
    m_stack->setCurrentWidget(tab);
    for (const auto& [each, button] : m_tabButtons)
        button->SetSelected(each == view);
}

widgets::LinkButton* MainView::TabButton(View view) const
{
    const auto found = m_tabButtons.find(view);
    return found == m_tabButtons.end() ? nullptr : found->second;
}

QWidget* MainView::MakeTabBand()
{
    QFrame* band = Band(this, "tabBand");
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    int number = 1;
    for (const TabEntry& entry : kTabEntries) {
        auto* button = new LinkButton(LinkButton::Kind::Tab, m_state.Text(entry.caption),
                                      QLatin1String(entry.icon), band);
        button->setObjectName(QLatin1String(entry.objectName));
        // Ctrl+1 to Ctrl+6 choose the tabs, in the band's order.
        const QKeySequence key(QStringLiteral("Ctrl+%1").arg(number++));
        button->setShortcut(key);
        button->setToolTip(button->toolTip() +
                           QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText)));
        const View view = entry.view;
        connect(button, &LinkButton::clicked, this, [this, view, button] {
            // A click on the selected tab keeps it selected.
            button->SetSelected(true);
            SelectTab(view);
        });
        button->setEnabled(Tab(view) != nullptr);
        m_tabButtons[view] = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    m_logo = new widgets::LogoWidget(kProductName, band);
    layout->addWidget(m_logo);
    return band;
}

widgets::LinkButton* MainView::MakeCommandButton(Command command, int caption, const char* iconName,
                                                 QWidget* parent, const char* objectName)
{
    auto* button =
        new LinkButton(LinkButton::Kind::Icon, m_state.texts.At(caption), QLatin1String(iconName), parent);
    button->setObjectName(QLatin1String(objectName));
    button->setProperty(kServiceAllowed, true);
    button->setProperty(kCommandProperty, static_cast<int>(command));
    connect(button, &LinkButton::clicked, this, [this, command] { m_state.commands->Run(command); });
    connect(m_state.commands->Action(command), &QAction::changed, button,
            [this, button] { UpdateButton(button); });
    UpdateButton(button);
    return button;
}

void MainView::UpdateButton(widgets::LinkButton* button)
{
    const auto command = static_cast<Command>(button->property(kCommandProperty).toInt());
    button->setEnabled(button->property(kServiceAllowed).toBool() &&
                       m_state.commands->Action(command)->isEnabled());
}

QWidget* MainView::MakeServiceBand()
{
    QFrame* band = Band(this, "serviceBand");
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);

    auto* start = MakeCommandButton(Command::StartService, static_cast<int>(Text::ButtonStart),
                                    "media-playback-start", band, "startServiceButton");
    auto* stop = MakeCommandButton(Command::StopService, static_cast<int>(Text::ButtonStop),
                                   "media-playback-stop", band, "stopServiceButton");
    auto* options = MakeCommandButton(Command::ProgramOptions, static_cast<int>(Text::ButtonOptions),
                                      "configure", band, "optionsButton");
    auto* sync = MakeCommandButton(Command::Synchronize, static_cast<int>(Text::ButtonSynchronize),
                                   "view-refresh", band, "synchronizeButton");
    m_serviceButtons = {
        {ServiceButton::Start, start}, {ServiceButton::Stop, stop}, {ServiceButton::Synchronize, sync}};
    // Until the first poll knows better: start shown but disabled, stop hidden, synchronise disabled.
    SetServiceButton(ServiceButton::Start, false, true);
    SetServiceButton(ServiceButton::Stop, true, false);
    SetServiceButton(ServiceButton::Synchronize, false, std::nullopt);

    m_log = new QListWidget(band);
    m_log->setObjectName(QStringLiteral("applicationLog"));
    m_log->setAccessibleName(m_state.Text(Text::ServiceLogTitle));
    m_log->setFont(widgets::RoleFont(widgets::FontRole::Log));
    m_log->setSelectionMode(QAbstractItemView::NoSelection);
    m_log->setFocusPolicy(Qt::TabFocus);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setTextElideMode(Qt::ElideRight);
    m_log->setFixedHeight(QFontMetrics(m_log->font()).lineSpacing() * kLogLines + 2 * m_log->frameWidth() +
                          6);
    m_log->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* serviceLog =
        MakeCommandButton(Command::OpenServiceLogfile, static_cast<int>(Text::ButtonServiceLog),
                          "text-x-generic", band, "serviceLogButton");
    auto* manual = MakeCommandButton(Command::UserManual, static_cast<int>(Text::ButtonManual),
                                     "help-contents", band, "manualButton");
    auto* newButton = new LinkButton(LinkButton::Kind::Icon, m_state.Text(Text::ButtonNew),
                                     QStringLiteral("document-new"), band);
    newButton->setObjectName(QStringLiteral("newButton"));
    auto* newMenu = new QMenu(newButton);
    newMenu->setObjectName(QStringLiteral("newMenu"));
    for (const auto& [command, text] : {std::pair{Command::NewMessage, Text::NewMenuMessage},
                                        std::pair{Command::NewMemberList, Text::NewMenuList}}) {
        QAction* shared = m_state.commands->Action(command);
        QAction* item = newMenu->addAction(shared->icon(), m_state.Text(text));
        item->setEnabled(shared->isEnabled());
        connect(shared, &QAction::changed, item, [item, shared] { item->setEnabled(shared->isEnabled()); });
        const Command chosen = command;
        connect(item, &QAction::triggered, this, [this, chosen] { m_state.commands->Run(chosen); });
    }
    newButton->setMenu(newMenu);
    newButton->setPopupMode(QToolButton::InstantPopup);

    for (QWidget* left : {static_cast<QWidget*>(start), static_cast<QWidget*>(stop),
                          static_cast<QWidget*>(options), static_cast<QWidget*>(sync)})
        layout->addWidget(left);
    layout->addSpacing(8);
    layout->addWidget(m_log, 1);
    layout->addSpacing(8);
    for (QWidget* right :
         {static_cast<QWidget*>(serviceLog), static_cast<QWidget*>(newButton), static_cast<QWidget*>(manual)})
        layout->addWidget(right);
    return band;
}

void MainView::SetServiceButton(ServiceButton which, bool enabled, std::optional<bool> visible)
{
    LinkButton* button = m_serviceButtons.at(which);
    button->setProperty(kServiceAllowed, enabled);
    UpdateButton(button);
    if (visible)
        button->setVisible(*visible);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    m_logo->setVisible(event->size().width() > kLogoMinimumWidth);
    QWidget::resizeEvent(event);
}

} // namespace calvetta::gui
