// Tab 4: the message's HTML part as source text, with import, save, new, the source-mode switch, the
// external HTML editor and help. It also owns the embedding of local images: every image the HTML
// names by a local file becomes an inline part of the message and is referred to by its content id.
#pragma once

#include "editor/window/editor_workspace.h"

#include <vector>

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QToolButton;

namespace calvetta::editor {

// The chooser filter for web pages: "Webpages (*.htm *.html);;All Files (*)" in the user's language.
QString WebpageFilter(const storage::LanguageTexts& texts);

// "Save as HTML file" of the design view and of the source: asks where, suggesting "my_message.htm", and
// writes `html` there as UTF-8 with the usual permissions of a file the user exports.
void SaveHtmlAs(EditorContext& context, QWidget* owner, const QString& html);

class HtmlSourceTab : public QWidget
{
    Q_OBJECT
public:
    HtmlSourceTab(EditorWorkspace& workspace, QWidget* parent = nullptr);

    QString source() const;
    void SetSource(const QString& html); // does not mark the message modified

    // The file the HTML came from; its folder resolves relative image references.
    QString baseFile() const;
    void SetBaseFile(const QString& path);

    // The check box of the source mode, as the context's switch is set from outside (a template, a
    // loaded message).
    void SetSourceModeCheck(bool on);

    // Embeds the local images that `html` names into the message, prunes those it no longer names,
    // refills the attachments list and returns `html` with "cid:" references.
    QString EmbedImages(const QString& html);

    // The import button: asks for an HTML file and makes it the source.
    void OnImportHtml();
    void FocusSource();
    // View mode: the source and the import, save and new buttons can no longer be used.
    void DisableEditing();

    void OnSaveHtml();
    void OnNewHtml();
    void OnExternalEditor();
    void OnHelp();

private:
    void OnSourceMode(bool on);
    void OnSourceChanged();

    EditorWorkspace& m_workspace;
    QString m_baseFile;
    QPlainTextEdit* m_sourceEdit = nullptr;
    QCheckBox* m_sourceModeCheck = nullptr;
    std::vector<QToolButton*> m_buttons;
};

} // namespace calvetta::editor
