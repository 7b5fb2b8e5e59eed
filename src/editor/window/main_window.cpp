#include "editor/window/main_window.h"

#include "editor/design/design_panel.h"
#include "editor/design/design_sync.h"
#include "editor/design/html_source_tab.h"
#include "editor/window/attachments_panel.h"
#include "editor/window/header_form.h"
#include "editor/window/text_panel.h"
#include "editor/window/window_rect.h"
#include "platform/clock.h"
#include "texts/editor_texts.h"
#include "texts/tavo_texts.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

namespace calvetta::editor {

namespace {

// What the design view shows before a message is loaded.
const QString kEmptyDocument =
    QStringLiteral("<HTML><HEAD><META content=\"text/html; charset=utf-8\" http-equiv=Content-Type></HEAD>"
                   "<BODY></BODY></HTML>");

template <class TextName> constexpr int Number(TextName text)
{
    return static_cast<int>(text);
}

enum MenuPosition
{
    FileMenu,
    MessageMenu,
    ImportMenu,
    MiscMenu,
    TrackingMenu,
    QuestionMenu,
};

const int kMenuCaptions[] = {Number(Text::MenuFile), Number(Text::MenuMessage),  Number(Text::MenuImport),
                             Number(Text::MenuMisc), Number(Text::MenuTracking), Number(Text::MenuQuestion)};

struct MenuEntry
{
    MenuPosition menu;
    int caption;
    std::optional<EditorCommand> command;
    int address = 0; // an entry without a command opens this page
};

const MenuEntry kMenuEntries[] = {
    {FileMenu, Number(Text::MenuNewMessage), EditorCommand::New},
    {FileMenu, Number(Text::MenuOpenMessage), EditorCommand::Open},
    {FileMenu, Number(Text::MenuSaveMessage), EditorCommand::Save},
    {FileMenu, Number(Text::MenuSaveAsNew), EditorCommand::SaveAsNew},
    {FileMenu, Number(Text::MenuSaveAndExit), EditorCommand::SaveAndExit},
    {FileMenu, Number(Text::MenuExitEditor), EditorCommand::Exit},
    {MessageMenu, Number(Text::MenuSendMessage), EditorCommand::Send},
    {MessageMenu, Number(Text::MenuTestMessage), EditorCommand::Test},
    {ImportMenu, Number(Text::MenuImportText), EditorCommand::ImportText},
    {ImportMenu, Number(Text::MenuImportHtml), EditorCommand::ImportHtml},
    {ImportMenu, Number(Text::MenuAddAttachment), EditorCommand::AddAttachment},
    {ImportMenu, Number(Text::BannerTemplates), EditorCommand::Templates},
    {MiscMenu, Number(Text::MenuExternalEditor), EditorCommand::ExternalEditor},
    {TrackingMenu, Number(gui::Text::MenuTrackingHowTo), std::nullopt,
     Number(gui::Text::TrackingHowToAddress)},
    {TrackingMenu, Number(gui::Text::MenuClickTracking), std::nullopt,
     Number(gui::Text::ClickTrackingAddress)},
    {TrackingMenu, Number(gui::Text::MenuOpenTracking), std::nullopt, Number(gui::Text::OpenTrackingAddress)},
    {TrackingMenu, Number(gui::Text::MenuAnalyticsHelp), std::nullopt,
     Number(gui::Text::AnalyticsHelpAddress)},
    {QuestionMenu, Number(Text::MenuHelp), std::nullopt, Number(Text::EditorHelpAddress)},
};

// A new message's file name: the halves of the local time counted in 100 ns steps since 1601, low
// half first, in hexadecimal.
QString NewMessageFileName()
{
    constexpr qint64 kMsecsFrom1601To1970 = 11644473600000LL;
    const QDateTime now = Clock::Now();
    const qint64 localMsecs = now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000;
    const auto ticks = static_cast<quint64>(localMsecs + kMsecsFrom1601To1970) * 10000U;
    return QStringLiteral("%1%2.msg9")
        .arg(QString::number(ticks & 0xFFFFFFFFU, 16).toUpper(), QString::number(ticks >> 32, 16).toUpper());
}

// A message with no subject, description or text and an empty body has nothing worth keeping.
bool HoldsNothing(const storage::CTmsgMessage& message)
{
    return message.m_strSubject.isEmpty() && message.m_strDescription.isEmpty() &&
           message.m_strText.isEmpty() &&
           (message.m_strHtml.isEmpty() ||
            message.m_strHtml.contains(QLatin1String("<BODY></BODY>"), Qt::CaseInsensitive));
}

} // namespace

MainWindow::MainWindow(EditorWorkspace& workspace, QWidget* parent)
    : QMainWindow(parent), m_workspace(workspace), m_context(workspace.context)
{
    setObjectName(QStringLiteral("editorWindow"));
    workspace.window = this;
    m_context.onModifiedChanged = [this](bool modified) { Retitle(modified); };
    BuildMenus();
    statusBar()->setSizeGripEnabled(true);
    setCentralWidget(new HeaderForm(workspace, this));
    RemoveMenusOfMode();
    if (m_context.messageMode)
        workspace.form->RestrictForMessageMode();
    if (m_context.viewMode)
        workspace.form->RestrictForViewMode();
    RestoreEditorWindowRect(*this, m_context.localSettingsPath);
    workspace.design->LoadHtml(kEmptyDocument);
    workspace.form->UpdateUnsubscribeBanner();
    m_context.ClearModified();
    ShowFirstPanel();
}

MainWindow::~MainWindow()
{
    m_context.onModifiedChanged = {};
}

void MainWindow::BuildMenus()
{
    std::vector<QMenu*> menus;
    for (const int caption : kMenuCaptions)
        menus.push_back(menuBar()->addMenu(m_context.texts.At(caption)));
    for (const MenuEntry& entry : kMenuEntries) {
        QAction* action = menus[entry.menu]->addAction(m_context.texts.At(entry.caption));
        if (entry.command) {
            const EditorCommand command = *entry.command;
            m_actions[command] = action;
            connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        } else {
            const int address = entry.address;
            connect(action, &QAction::triggered, this,
                    [this, address] { m_context.OpenAddress(m_context.texts.At(address), this); });
        }
    }
    for (auto [command, key] : {std::pair{EditorCommand::Save, QKeySequence::Save},
                                std::pair{EditorCommand::New, QKeySequence::New},
                                std::pair{EditorCommand::Open, QKeySequence::Open},
                                std::pair{EditorCommand::Exit, QKeySequence::Quit}})
        m_actions[command]->setShortcut(key);
    // A help request anywhere in the editor opens the user manual.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        m_context.OpenAddress(m_context.texts.At(Number(gui::Text::UserManualAddress)), this);
    });
}

// A message of no list cannot start another message or be sent; a viewed one offers only the links.
void MainWindow::RemoveMenusOfMode()
{
    const auto drop = [this](EditorCommand command) {
        if (QAction* gone = action(command)) {
            m_actions.erase(command);
            delete gone;
        }
    };
    const auto dropMenu = [this, &drop](MenuPosition menu) {
        for (const MenuEntry& entry : kMenuEntries) {
            if (entry.menu == menu && entry.command)
                drop(*entry.command);
        }
        const QList<QAction*> menus = menuBar()->actions();
        QMenu* shown = nullptr;
        for (QAction* each : menus) {
            if (each->text() == m_context.texts.At(kMenuCaptions[menu]))
                shown = each->menu();
        }
        delete shown;
    };
    if (m_context.messageMode) {
        for (const EditorCommand command :
             {EditorCommand::New, EditorCommand::Open, EditorCommand::SaveAsNew})
            drop(command);
        dropMenu(MessageMenu);
    }
    if (m_context.viewMode) {
        for (const MenuPosition menu : {FileMenu, MessageMenu, ImportMenu})
            dropMenu(menu);
    }
}

void MainWindow::ShowFirstPanel()
{
    const bool source = m_context.htmlSourceMode;
    m_workspace.source->SetSourceModeCheck(source);
    m_workspace.form->SelectTabQuietly(source ? EditorTab::Source : EditorTab::Design);
    // The user can type at once where the HTML is edited.
    if (source)
        m_workspace.source->FocusSource();
    else
        m_workspace.design->FocusSurface();
}

void MainWindow::Retitle(bool modified)
{
    setWindowTitle(m_context.texts[modified ? Text::TitleModified : Text::TitleUnchanged]);
}

QAction* MainWindow::action(EditorCommand command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

bool MainWindow::LoadMessage()
{
    storage::CTmsgMessage& message = m_workspace.message;
    if (!message.Load(m_workspace.messagePath))
        return false;
    HeaderForm& form = *m_workspace.form;
    form.UpdateUnsubscribeBanner();
    m_context.htmlSourceMode = message.m_nSourceMode != 0;
    ShowFirstPanel();
    if (m_context.messageMode) {
        // A message of no list keeps its own path and always goes to the address alone.
        message.m_strFileName = m_workspace.messagePath;
        message.m_strToForm = QStringLiteral("<[EMAIL]>");
    }
    form.ShowHead(message.m_strSubject, message.m_strDescription, message.m_strToForm);
    form.ChooseListOf(message.m_strListId);
    m_workspace.text->SetText(message.m_strText);
    m_workspace.source->SetSource(message.m_strHtml);
    LoadDesignHtml(m_workspace, message.m_strHtml);
    m_workspace.attachments->RefillRows();
    return true;
}

void MainWindow::PrepareSave()
{
    storage::CTmsgMessage& message = m_workspace.message;
    HeaderForm& form = *m_workspace.form;
    if (message.m_strFileName.isEmpty() || !message.m_strFileName.contains(QLatin1String(".msg9")))
        message.m_strFileName = NewMessageFileName();
    if (form.currentTab() == EditorTab::Design && !m_context.htmlSourceMode)
        SyncDesignToSource(m_workspace);
    message.m_strDescription = form.description();
    if (m_context.messageMode) {
        message.m_strListId = message.m_strListName = QString::fromLatin1(storage::kDefaultListId);
    } else if (!m_context.lists.empty()) {
        const auto& lists = m_context.lists.records();
        const int index = std::clamp(form.listIndex(), 0, static_cast<int>(lists.size()) - 1);
        message.m_strListId = lists[index].main.identifier;
        message.m_strListName = lists[index].main.name;
    }
    message.m_strSubject = form.subject();
    message.m_strToForm = form.toForm();
    message.m_strHtml = m_workspace.source->source();
    message.m_strText = m_workspace.text->text();
    if (m_context.viewMode || HoldsNothing(message))
        m_context.ClearModified();
    Retitle(m_context.modified());
}

bool MainWindow::CanSave()
{
    const HeaderForm& form = *m_workspace.form;
    if (form.listIndex() < 0 && !m_context.messageMode) {
        m_context.dialogs.ShowInfo(this, m_context.texts[Text::NoListCaption],
                                   m_context.texts[Text::ChooseListFirst]);
        return false;
    }
    if (form.subject().isEmpty()) {
        m_context.dialogs.ShowInfo(this, m_context.texts[Text::NoSubjectCaption],
                                   m_context.texts[Text::SubjectMissing]);
        return false;
    }
    return true;
}

// Closing the window is the Exit command: the rectangle is kept first, then the user may still cancel.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_ended) {
        // A close while a command waits for the web engine is refused; the command goes on.
        const CommandLatch::Hold hold(m_workspace.form->commands());
        if (!hold.held()) {
            event->ignore();
            return;
        }
        SaveEditorWindowRect(*this, m_context.localSettingsPath);
        if (!AskToSave(Number(Text::ExitCaption))) {
            event->ignore();
            return;
        }
        m_ended = true;
    }
    event->accept();
}

} // namespace calvetta::editor
