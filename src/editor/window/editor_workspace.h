// The open message and the windows that edit it. The main window makes one workspace, creates the
// panels into it and wires them through it: each panel reaches the message and its neighbours here
// rather than through pointers of its own. No panel owns another; the form owns them all.
#pragma once

#include "editor/window/editor_context.h"
#include "storage/message_file.h"

#include <QString>

namespace calvetta::editor {

class MainWindow;
class HeaderForm;
class TextPanel;
class DesignPanel;
class HtmlSourceTab;
class AttachmentsPanel;
class PreviewPanel;

struct EditorWorkspace
{
    explicit EditorWorkspace(EditorContext& context) : context(context) {}

    EditorContext& context;
    storage::CTmsgMessage message;
    QString messagePath; // the file loaded or to be written; the message's own name lacks the folder

    MainWindow* window = nullptr;
    HeaderForm* form = nullptr;
    TextPanel* text = nullptr;               // tab 0
    PreviewPanel* preview = nullptr;         // tabs 1 and 3
    DesignPanel* design = nullptr;           // tab 2
    HtmlSourceTab* source = nullptr;         // tab 4
    AttachmentsPanel* attachments = nullptr; // tab 5
};

// The six pages of the header form's tab bar, in their order.
enum class EditorTab : int
{
    Text = 0,
    TextPreview = 1,
    Design = 2,
    HtmlPreview = 3,
    Source = 4,
    Attachments = 5,
};

} // namespace calvetta::editor
