// The editor's only top-level window: the menu bar, and the header form with its pages as the client
// area. It loads a message into the form, collects the form into the message before a save, and runs
// the commands of the menu and of the banner buttons.
#pragma once

#include "editor/window/editor_workspace.h"

#include <map>

#include <QMainWindow>

class QAction;

namespace calvetta::editor {

// The commands of the menu; the banner buttons run the same ones.
enum class EditorCommand
{
    New,
    Open,
    Save,
    SaveAsNew,
    SaveAndExit,
    Exit,
    Send,
    Test,
    ImportText,
    ImportHtml,
    AddAttachment,
    Templates,
    ExternalEditor,
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the window and its set-up (settings, language, lists, panels, the mode's restrictions).
    MainWindow(EditorWorkspace& workspace, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the file at the workspace's message path into the message and the form. False when the
    // file cannot be read: the form keeps what it shows.
    bool LoadMessage();
    // Moves the form and the panels into the message and updates the modified flag and the title.
    void PrepareSave();
    // Whether the message may be saved or sent; when not, the user has been told why.
    bool CanSave();

    void Run(EditorCommand command);
    // The menu's entry for the command; nullptr when the mode has removed it.
    QAction* action(EditorCommand command) const;
    // Whether the editor has ended: closed, or replaced by the next editor it started.
    bool ended() const { return m_ended; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void RemoveMenusOfMode();
    void ShowFirstPanel();
    void Retitle(bool modified);

    // The commands (main_window_commands.cpp).
    bool AskToSave(int captionText);
    bool SaveMessage();
    bool WriteCopy(const QString& path);
    void SaveAndExit();
    void Exit();
    void NewMessage();
    void OpenMessage();
    void OpenHtmlInNextEditor();
    void SendMessage();
    void TestMessage();
    void ImportText();
    void ImportHtml();
    void AddAttachment();
    void Templates();
    void SelectExternalEditor();
    bool StartNextEditor(const QStringList& arguments);
    void EndEditor();

    EditorWorkspace& m_workspace;
    EditorContext& m_context;
    std::map<EditorCommand, QAction*> m_actions;
    bool m_ended = false;
};

} // namespace calvetta::editor
