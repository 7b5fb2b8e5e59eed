// The strip of buttons over the design view, as one table: what each button is called, shows and
// runs. The panel makes one tool button per row and one handler per kind.
#pragma once

#include "texts/editor_texts.h"

#include <span>

namespace calvetta::editor {

enum class StripKind
{
    NewDocument,
    OpenHtml,
    SaveHtml,
    PageAction, // cut, copy and paste go through the engine's own actions, which reach the clipboard
    Command,    // an editing command of the document, without a value
    FontFace,   // a menu of faces, then the command with the chosen one
    FontSize,   // a menu of the sizes 1 to 7, then the command with the chosen one
    TextColour, // the colour chooser, then the command with the chosen colour
    Image,      // the image dialog, then the command with its source
    Link,       // the link dialog, then the command with its address
    ExternalEditor,
    Help,
};

struct StripButton
{
    const char* name; // the tool button's object name
    const char* icon; // the theme icon
    Text tooltip;
    StripKind kind;
    const char* command; // the document's editing command, where the kind runs one
    bool groupStart;     // a separator stands before it
};

std::span<const StripButton> DesignStrip();

// The faces offered by the font button: those that mail programs everywhere have.
std::span<const char* const> MailFontFaces();

} // namespace calvetta::editor
