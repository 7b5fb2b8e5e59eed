// The design view is refilled from the source whenever the source may have changed, but the source is
// refilled from the view only when the user edited there: the engine rewrites tags in lower case, adds
// table bodies and moves stray text, and none of that should reach a message the user never touched in
// the view.
#include "editor/design/design_sync.h"

#include "editor/design/design_panel.h"
#include "editor/design/html_source_tab.h"
#include "html/html_cleaning.h"
#include "html/image_references.h"
#include "texts/editor_texts.h"

#include <QHash>

namespace calvetta::editor {

namespace {

// A value written into an attribute (its quote or "=" just before it) must not end it early or start a
// character reference: a path may hold '"' and '&'. A style sheet's url() takes the text as it stands.
bool InAttribute(QStringView html, qsizetype position)
{
    qsizetype before = position - 1;
    if (before >= 0 && (html[before] == u'"' || html[before] == u'\''))
        --before;
    while (before >= 0 && html[before].isSpace())
        --before;
    return before >= 0 && html[before] == u'=';
}

QString EscapedForAttribute(const QString& value)
{
    QString escaped = value;
    return escaped.replace(u'&', QStringLiteral("&amp;")).replace(u'"', QStringLiteral("&quot;"));
}

// Every image reference that stands whole as one of the keys, once its character references are
// decoded (the engine writes a path's '&' as "&amp;"), is replaced by its value; text that only
// contains a key (a longer path, a link) is left alone.
QString ReplaceReferences(const QString& html, const QHash<QString, QString>& replacements)
{
    if (replacements.isEmpty())
        return html;
    QString rewritten;
    rewritten.reserve(html.size());
    qsizetype pos = 0;
    for (const html::ImageReference& reference : html::FindImageReferences(html)) {
        const auto replacement = replacements.constFind(html::DecodeCharacterReferences(reference.text));
        if (replacement == replacements.cend())
            continue;
        rewritten += QStringView(html).sliced(pos, reference.position - pos);
        rewritten += InAttribute(html, reference.position) ? EscapedForAttribute(*replacement) : *replacement;
        pos = reference.position + reference.text.size();
    }
    rewritten += QStringView(html).sliced(pos);
    return rewritten;
}

// The design view shows an embedded image from its file: the path as it stands, which the view's file
// base resolves.
QHash<QString, QString> LocalFormOfContentIds(const storage::CTmsgMessage& message, bool toLocal)
{
    QHash<QString, QString> map;
    for (qsizetype i = 0; i < message.m_arrCidId.size() && i < message.m_arrCidPath.size(); ++i) {
        const QString cid = QStringLiteral("cid:") + message.m_arrCidId[i];
        const QString& path = message.m_arrCidPath[i];
        if (toLocal)
            map.insert(cid, path);
        else if (!map.contains(path))
            map.insert(path, cid);
    }
    return map;
}

// The source-mode notice as a page of its own.
QString NoticePage(const QString& notice)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>") +
           notice.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</p></body></html>");
}

} // namespace

void LoadDesignHtml(EditorWorkspace& workspace, const QString& html)
{
    if (!workspace.design)
        return;
    if (workspace.context.htmlSourceMode)
        return workspace.design->LoadHtml(html);
    const QString local = ReplaceReferences(html, LocalFormOfContentIds(workspace.message, true));
    // The doctype stays: without it the engine lays a newsletter out in quirks mode.
    workspace.design->LoadHtml(html::CleanHtml(local, false));
}

void SyncSourceToDesign(EditorWorkspace& workspace)
{
    if (workspace.context.htmlSourceMode) {
        if (workspace.design)
            workspace.design->LoadHtml(NoticePage(workspace.context.texts[Text::DesignInSourceMode]));
        return;
    }
    if (workspace.source)
        LoadDesignHtml(workspace, workspace.source->source());
}

QString GetDesignHtml(EditorWorkspace& workspace)
{
    if (!workspace.design)
        return {};
    QString html = workspace.design->DocumentHtml();
    html::FixImageSizes(html);
    html = ReplaceReferences(html, LocalFormOfContentIds(workspace.message, false));
    html = html::CleanHtml(html, false);
    const qsizetype end = html.indexOf(QStringLiteral("</html>"), 0, Qt::CaseInsensitive);
    if (end >= 0)
        html.truncate(end + 7);
    return html;
}

void SyncDesignToSource(EditorWorkspace& workspace)
{
    if (workspace.context.htmlSourceMode || !workspace.design || !workspace.source)
        return;
    HtmlSourceTab& source = *workspace.source;
    if (!workspace.design->edited()) {
        // The view holds what the source held, but a hand edit of the source may name a new local
        // image or drop one: the embedding follows the source as it stands.
        const QString stored = source.EmbedImages(source.source());
        if (stored != source.source())
            source.SetSource(stored);
        return;
    }
    source.SetSource(source.EmbedImages(GetDesignHtml(workspace)));
    workspace.design->ClearEdited();
}

} // namespace calvetta::editor
