// The design templates shipped in the program folder's templates/ folder, their gallery with a preview
// of each, and the loading of an HTML file or a template as the message's HTML part.
#pragma once

#include "editor/window/editor_workspace.h"

#include <optional>

#include <QString>

class QWidget;

namespace calvetta::editor {

struct TemplateChoice
{
    QString file;
    bool sourceMode = false;      // edit the HTML as source text
    bool unsubscribeBlock = true; // keep the template's unsubscribe block
    bool infoBlock = true;        // keep the template's info block
};

// The gallery, opened with the source-mode box set to `sourceMode`. Nothing when it is cancelled.
std::optional<TemplateChoice> RunTemplateGallery(EditorContext& context, bool sourceMode, QWidget* owner);

// Reads the HTML file at `path` in whatever encoding it has, cleans it, fills a template's
// placeholders with texts of the user's language (leaving out the blocks whose flag is off), embeds its
// local images and makes it the message's HTML part, in the source page and the design view. Marks
// the message modified. A file that cannot be read leaves the HTML as it was and is reported. The file
// is cleaned for the context's source mode, so a caller sets that from the gallery's choice first.
void BuildFromTemplate(EditorWorkspace& workspace, const QString& path, bool unsubscribeBlock,
                       bool infoBlock);

} // namespace calvetta::editor
