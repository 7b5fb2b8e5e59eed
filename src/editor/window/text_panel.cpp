#include "editor/window/text_panel.h"

#include "editor/design/design_panel.h"
#include "editor/design/html_source_tab.h"
#include "editor/window/panel_strip.h"
#include "html/file_helpers.h"
#include "mail/compose/mime_builder.h"
#include "texts/editor_texts.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

const QString kTextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");

// The help button is the last of the strip.
constexpr const char* kHelpButton = "textHelpButton";

} // namespace

TextPanel::TextPanel(EditorWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_context(workspace.context)
{
    setObjectName(QStringLiteral("textPanel"));
    const storage::LanguageTexts& texts = m_context.texts;
    QVBoxLayout* layout = LayOutBelowButtonStrip(
        this,
        {
            {"clearTextButton", "edit-clear", texts[Text::TipClearText], [this] { OnClearText(); }},
            {"loadTextButton", "document-open", texts[Text::TipLoadText], [this] { OnLoadText(); }},
            {"saveTextButton", "document-save", texts[Text::TipSaveText], [this] { OnSaveText(); }},
            {"cutButton", "edit-cut", texts[Text::TipCut], [this] { EditCommand(&QPlainTextEdit::cut); },
             true},
            {"copyButton", "edit-copy", texts[Text::TipCopy], [this] { EditCommand(&QPlainTextEdit::copy); }},
            {"pasteButton", "edit-paste", texts[Text::TipPaste],
             [this] { EditCommand(&QPlainTextEdit::paste); }},
            {"undoButton", "edit-undo", texts[Text::TipUndo], [this] { EditCommand(&QPlainTextEdit::undo); }},
            {"textFromHtmlButton", "text-html", texts[Text::TipTextFromHtml], [this] { OnTextFromHtml(); },
             true},
            {kHelpButton, "help-contents", texts[Text::TipTextHelp],
             [this] { m_context.OpenAddress(m_context.texts[Text::TextHelpAddress], this); }, false, true},
        },
        m_buttons);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("textEdit"));
    m_edit->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
    // Only the user's typing marks the message: a load into the hidden tab does not.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading && isVisible())
            m_context.MarkModified();
    });
}

QString TextPanel::text() const
{
    return m_edit->toPlainText();
}

void TextPanel::SetText(const QString& text)
{
    m_loading = true;
    m_edit->setPlainText(text);
    m_loading = false;
}

void TextPanel::OnLoadText()
{
    const QString path = m_context.files.OpenFile(this, m_context.texts[Text::LoadTextCaption], kTextFilter,
                                                  QStringLiteral("/"));
    if (!path.isEmpty()) {
        const std::optional<QString> text = html::ReadHtmlFileUnicode(path);
        if (text) {
            SetText(*text);
            m_context.MarkModified();
        } else {
            m_context.dialogs.ShowError(this, m_context.texts[Text::LoadTextCaption],
                                        m_context.texts.Format(Text::TextUnreadable, {path}));
        }
    }
    m_edit->setFocus();
}

void TextPanel::OnSaveText()
{
    const QString path = m_context.files.SaveFile(this, m_context.texts[Text::TipSaveText],
                                                  QStringLiteral("Text Files (*.txt)"),
                                                  QStringLiteral("/mailtext.txt"), QStringLiteral("txt"));
    if (!path.isEmpty())
        html::WriteUnicodeFile(text(), path);
    m_edit->setFocus();
}

void TextPanel::OnTextFromHtml()
{
    m_context.MarkModified();
    const QString page =
        m_context.htmlSourceMode ? m_workspace.source->source() : m_workspace.design->DocumentHtml();
    SetText(mail::CSMTPMessage::HtmlToText(page));
    m_edit->setFocus();
}

void TextPanel::OnClearText()
{
    if (m_context.dialogs.AskYesNo(this, m_context.texts[Text::ClearTextCaption],
                                   m_context.texts[Text::ClearTextQuestion]) == widgets::Answer::Yes) {
        SetText({});
        m_context.MarkModified();
    }
    m_edit->setFocus();
}

void TextPanel::PasteText(const QString& text)
{
    m_edit->insertPlainText(text);
    m_edit->setFocus();
}

void TextPanel::DisableEditing()
{
    m_edit->setReadOnly(true);
    for (QToolButton* button : m_buttons)
        button->setEnabled(button->objectName() == QLatin1String(kHelpButton));
}

void TextPanel::EditCommand(void (QPlainTextEdit::*command)())
{
    m_context.MarkModified();
    (m_edit->*command)();
    m_edit->setFocus();
}

} // namespace calvetta::editor
