// Every command of the main program, and the one place that connects a command to its handler. The menu
// items, the side-panel links of the tabs, the buttons of the main view, the context menus, double-clicks
// and the Delete keys all trigger the same action, so a command behaves alike wherever it is given.
#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QString>

class QAction;

namespace calvetta::gui {

enum class Command
{
    // File
    OpenServiceLogfile,
    ExploreServiceLogfiles,
    ClearSpoolFiles,
    ExploreDataDirectory,
    ProgramOptions,
    UpdateManager,
    Exit,
    // Mail service
    StartService,
    StopService,
    Synchronize,
    // Member lists
    NewMemberList,
    ListSettings,
    DeleteList,
    EditListMembers,
    EditSubscribers,
    EditUnsubscribers,
    EditReturned,
    ImportMembers,
    ExportMembers,
    WebformGenerator,
    // Outgoing messages
    SendMessageNow,
    CancelMessage,
    // Sent messages
    ShowReport,
    DeleteReport,
    RetryUnsent,
    CustomizeReportDraft,
    // Incoming messages
    ShowDetails,
    // External clients
    NewAccount,
    AccountSettings,
    DeleteAccount,
    EditInitialMessage,
    EditConfirmationMessage,
    EditReportMessage,
    // Message drafts
    NewMessage,
    MessageTemplates,
    EditMessage,
    DeleteMessage,
    SendMessage,
    TrackingHowTo,
    ClickTrackingHelp,
    OpenTrackingHelp,
    AnalyticsHelp,
    // Help
    HelpAndSupport,
    UserManual,
    About,
    // No menu item
    CoreSetup,
};

// The actions of the commands. The main window makes one action per command with its text and icon;
// whoever carries a command out sets its handler. A command without a handler is disabled, so that no
// menu item or link does nothing when chosen.
class Commands : public QObject
{
    Q_OBJECT

public:
    explicit Commands(QObject* parent = nullptr);

    // Makes (or relabels) the action of the command.
    QAction* Define(Command command, const QString& text, const QString& iconName = {});
    // The action of the command; Define must have made it.
    QAction* Action(Command command) const;

    void Handle(Command command, std::function<void()> handler);
    bool Handled(Command command) const;

    // Carries the command out as a click would: nothing when it has no handler or is disabled.
    void Run(Command command);

private:
    std::map<Command, QAction*> m_actions;
    std::map<Command, std::function<void()>> m_handlers;
};

} // namespace calvetta::gui
