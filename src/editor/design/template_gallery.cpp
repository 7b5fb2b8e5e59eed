// Loading a file as the message's HTML part goes through the HTML source tab, which owns the embedding
// of local images, and then refills the design view from it. The file is read and filled completely
// before anything of the message changes, so an unreadable file leaves the message as it was.
#include "editor/design/template_gallery.h"

#include "editor/design/design_sync.h"
#include "editor/design/html_source_tab.h"
#include "editor/design/template_fill.h"
#include "editor/design/template_gallery_dialog.h"
#include "platform/paths.h"
#include "texts/editor_texts.h"

namespace calvetta::editor {

std::optional<TemplateChoice> RunTemplateGallery(EditorContext& context, bool sourceMode, QWidget* owner)
{
    TemplateGallery gallery(context, ShippedFilesFolder(context.programFolder) + QStringLiteral("templates/"),
                            sourceMode, owner);
    if (gallery.exec() != QDialog::Accepted)
        return std::nullopt;
    return gallery.choice();
}

void BuildFromTemplate(EditorWorkspace& workspace, const QString& path, bool unsubscribeBlock, bool infoBlock)
{
    if (path.isEmpty() || !workspace.source)
        return;
    EditorContext& context = workspace.context;
    const auto html =
        PrepareTemplateHtml(path, context.texts, context.htmlSourceMode, unsubscribeBlock, infoBlock);
    if (!html) {
        context.dialogs.ShowInfo(workspace.source->window(), context.texts[Text::ImportCaption],
                                 context.texts[Text::ImportUnreadable]);
        return;
    }
    HtmlSourceTab& source = *workspace.source;
    source.SetBaseFile(path);
    source.SetSource(source.EmbedImages(*html));
    source.SetSourceModeCheck(context.htmlSourceMode);
    SyncSourceToDesign(workspace);
    context.MarkModified();
}

} // namespace calvetta::editor
