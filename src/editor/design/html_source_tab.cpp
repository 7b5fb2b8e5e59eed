// The source page keeps the HTML that the message stores. Whatever brings HTML in — an import, a
// template, the external editor, the design view — goes through EmbedImages here, so that the
// message's image entries always follow the "cid:" references of its source.
#include "editor/design/html_source_tab.h"

#include "editor/design/design_panel.h"
#include "editor/design/external_editor.h"
#include "editor/design/tool_strip.h"
#include "editor/window/attachments_panel.h"
#include "html/embedded_images.h"
#include "html/file_helpers.h"
#include "html/html_cleaning.h"
#include "html/page_reader.h"
#include "mail/compose/mail_text.h"
#include "texts/editor_texts.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

constexpr char kNewSource[] = "<HTML><HEAD><META content=\"text/html; charset=utf-8\" "
                              "http-equiv=Content-Type></HEAD>\n<BODY>\n\n</BODY>\n</HTML>";

struct SourceButton
{
    const char* name;
    const char* icon;
    Text tooltip;
    void (HtmlSourceTab::*run)();
};

} // namespace

QString WebpageFilter(const storage::LanguageTexts& texts)
{
    return texts[Text::FilterWebpages] + QStringLiteral(" (*.htm *.html);;") + texts[Text::FilterAllFiles] +
           QStringLiteral(" (*)");
}

void SaveHtmlAs(EditorContext& context, QWidget* owner, const QString& html)
{
    const QString path =
        context.files.SaveFile(owner, context.texts[Text::SaveHtmlCaption],
                               context.texts[Text::FilterWebpages] + QStringLiteral(" (*.htm *.html)"),
                               QStringLiteral("my_message.htm"), QStringLiteral("htm"));
    if (!path.isEmpty())
        html::ExportNarrowFile(mail::HtmlToUtf8(html), path);
}

HtmlSourceTab::HtmlSourceTab(EditorWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("htmlSourceTab"));
    const storage::LanguageTexts& texts = workspace.context.texts;
    const SourceButton buttons[] = {
        {"newSourceButton", "document-new", Text::SourceNewTip, &HtmlSourceTab::OnNewHtml},
        {"importButton", "document-import", Text::SourceImportTip, &HtmlSourceTab::OnImportHtml},
        {"saveSourceButton", "document-save-as", Text::SourceSaveTip, &HtmlSourceTab::OnSaveHtml},
        {"sourceExternalButton", "document-edit", Text::SourceExternalTip, &HtmlSourceTab::OnExternalEditor},
        {"sourceHelpButton", "help-contents", Text::SourceHelpTip, &HtmlSourceTab::OnHelp},
    };

    auto* strip = new QWidget;
    QHBoxLayout* row = MakeToolStripRow(strip);
    for (const SourceButton& entry : buttons) {
        QToolButton* button = MakeStripButton(entry.name, entry.icon, texts[entry.tooltip]);
        connect(button, &QToolButton::clicked, this, entry.run);
        row->addWidget(button);
        m_buttons.push_back(button);
    }
    row->addSpacing(16);
    m_sourceModeCheck = new QCheckBox(texts[Text::SourceModeCheck]);
    m_sourceModeCheck->setObjectName(QStringLiteral("sourceModeCheck"));
    m_sourceModeCheck->setFont(workspace.context.fonts.banner);
    connect(m_sourceModeCheck, &QCheckBox::toggled, this, &HtmlSourceTab::OnSourceMode);
    row->addWidget(m_sourceModeCheck);
    row->addStretch(1);

    m_sourceEdit = new QPlainTextEdit;
    m_sourceEdit->setObjectName(QStringLiteral("sourceEdit"));
    m_sourceEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_sourceEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(m_sourceEdit, &QPlainTextEdit::textChanged, this, &HtmlSourceTab::OnSourceChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(m_sourceEdit, 1);
}

QString HtmlSourceTab::source() const
{
    return m_sourceEdit->toPlainText();
}

void HtmlSourceTab::SetSource(const QString& html)
{
    const QSignalBlocker quiet(m_sourceEdit);
    m_sourceEdit->setPlainText(html);
}

QString HtmlSourceTab::baseFile() const
{
    return m_baseFile;
}

void HtmlSourceTab::SetBaseFile(const QString& path)
{
    m_baseFile = path;
}

void HtmlSourceTab::SetSourceModeCheck(bool on)
{
    const QSignalBlocker quiet(m_sourceModeCheck);
    m_sourceModeCheck->setChecked(on);
    if (m_workspace.design)
        m_workspace.design->setEnabled(!on);
}

QString HtmlSourceTab::EmbedImages(const QString& html)
{
    storage::CTmsgMessage& message = m_workspace.message;
    html::EmbedLocalImages(html, message, m_baseFile);
    QString stored = html::ApplyEmbeddedImages(html, message, m_baseFile);
    if (m_workspace.attachments)
        m_workspace.attachments->RefillRows();
    return stored;
}

void HtmlSourceTab::OnImportHtml()
{
    EditorContext& context = m_workspace.context;
    context.MarkModified(); // also when the user then cancels
    const QString path =
        context.files.OpenFile(this, context.texts[Text::ImportCaption], WebpageFilter(context.texts), {});
    if (!path.isEmpty()) {
        const std::optional<QString> page = html::ReadHtmlPage(path);
        if (!page || page->isEmpty()) {
            // The HTML stays as it was: an unreadable file must not cost the user the message.
            context.dialogs.ShowInfo(this, context.texts[Text::ImportCaption],
                                     context.texts[Text::ImportUnreadable]);
        } else {
            m_baseFile = path;
            SetSource(EmbedImages(html::CleanHtml(*page, context.htmlSourceMode)));
        }
    }
    FocusSource();
}

void HtmlSourceTab::OnSaveHtml()
{
    SaveHtmlAs(m_workspace.context, this, source());
    FocusSource();
}

void HtmlSourceTab::OnNewHtml()
{
    EditorContext& context = m_workspace.context;
    if (context.dialogs.AskYesNo(this, context.texts[Text::NewDocumentCaption],
                                 context.texts[Text::NewDocumentQuestion]) == widgets::Answer::Yes) {
        SetSource(QString::fromLatin1(kNewSource));
        context.MarkModified();
    }
    FocusSource();
}

void HtmlSourceTab::OnSourceMode(bool on)
{
    m_workspace.context.htmlSourceMode = on;
    if (m_workspace.design)
        m_workspace.design->setEnabled(!on);
}

void HtmlSourceTab::OnSourceChanged()
{
    if (isVisible())
        m_workspace.context.MarkModified();
}

void HtmlSourceTab::OnExternalEditor()
{
    // What follows the page's end is no part of it, whatever the case of its tags.
    QString html = source();
    static constexpr QLatin1StringView kEnd("</html>");
    if (const qsizetype end = html.indexOf(kEnd, 0, Qt::CaseInsensitive); end >= 0)
        html.truncate(end + kEnd.size());
    const auto edited = EditInExternalEditor(m_workspace, html, this);
    if (!edited)
        return;
    SetSource(*edited);
    m_workspace.context.MarkModified();
}

void HtmlSourceTab::OnHelp()
{
    m_workspace.context.OpenAddress(m_workspace.context.texts[Text::SourceHelpPage], this);
}

void HtmlSourceTab::FocusSource()
{
    m_sourceEdit->setFocus();
}

void HtmlSourceTab::DisableEditing()
{
    m_sourceEdit->setReadOnly(true);
    for (QToolButton* button : m_buttons)
        button->setEnabled(button->objectName() == QLatin1String("sourceHelpButton"));
    m_sourceModeCheck->setEnabled(false);
}

} // namespace calvetta::editor
