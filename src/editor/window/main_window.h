// The editor's only top-level window: the menu bar, and the header form with its pages as the client
// area. It loads a message into the form, collects the form into the message before a save, and runs
// the commands of the menu and of the banner buttons.
#pragma once

#include "editor/window/editor_workspace.h"

#include <QMainWindow>

namespace calvetta::editor {

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the window and its set-up (settings, language, lists, panels, the mode's restrictions).
    MainWindow(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Reads the file at the workspace's message path into the message and the form. False when the
    // file cannot be read: the form keeps what it shows.
    bool LoadMessage();
    // Moves the form and the panels into the message and updates the modified flag and the title.
    void PrepareSave();
    // Whether the message may be saved or sent; when not, the user has been told why.
    bool CanSave();
};

} // namespace calvetta::editor
