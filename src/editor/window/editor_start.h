// The start of tavoeditor: the command line chooses one of six modes, once, before any window exists;
// then the settings, the language and the list chain are read, and the main window is built for the
// mode. The scheduling mode shows only the "Send Message" dialog and ends with it.
#pragma once

#include "editor/window/editor_workspace.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"
#include "widgets/language_start.h"

#include <memory>

#include <QString>
#include <QStringList>

namespace calvetta::editor {

class MainWindow;

enum class StartMode
{
    Schedule,        // -SEND <copy>: the scheduling dialog alone
    NoList,          // -MSG <file>: a message of no list, such as a response template
    View,            // -VIEW <file>: nothing can be changed
    TemplateGallery, // -TEMPLATE or -TEMPLATES: start from a design template
    HtmlFile,        // -HTML <file>: start from an HTML file
    Draft,           // <file>: a draft; nothing: a new message
};

struct StartRequest
{
    StartMode mode = StartMode::Draft;
    QString argument; // the file; empty when none was given
};

// The mode and file of a command line given without the program. A switch counts only as the first
// word and in any case. The file is the rest of the line, words joined by one blank, trimmed, and only
// when at least six characters follow the switch (so a file path with blanks needs no quotes).
StartRequest ChooseStartMode(const QStringList& arguments);

using widgets::kStartRefused;

// One editor run: what the windows share, the open message and the main window.
struct EditorSession
{
    EditorSession(storage::LanguageTexts& texts, widgets::Dialogs& dialogs, widgets::FileDialogs& files);
    ~EditorSession();

    EditorContext context;
    EditorWorkspace workspace;
    std::unique_ptr<MainWindow> window;
};

struct EditorStart
{
    std::unique_ptr<EditorSession> session; // nullptr when the mode ended without a main window
    int exitCode = 0;
};

// Reads the settings named by local9.brenik into the context: the data folder (with "/"), the
// database link, the fonts, and the list chain from the database (left empty, silently, when the
// database cannot be read). False when no data folder is set.
bool ReadEditorSettings(EditorContext& context);

// Builds the session for the command line (`arguments` with the program first) and shows its window.
// `programFolder`, ending with "/", holds the language files and the sibling programs (empty: the
// running executable's folder). The application object must exist.
EditorStart StartEditor(const QStringList& arguments, widgets::Dialogs& dialogs, widgets::FileDialogs& files,
                        const QString& programFolder = {});

// StartEditor, then the event loop until the main window has closed; the program's exit status.
int RunEditorProgram(const QStringList& arguments, widgets::Dialogs& dialogs, widgets::FileDialogs& files);

} // namespace calvetta::editor
