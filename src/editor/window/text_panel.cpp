#include "editor/window/text_panel.h"

#include "editor/design/design_panel.h"
#include "editor/design/design_view.h"
#include "editor/design/html_source_tab.h"
#include "editor/window/header_form.h"
#include "editor/window/panel_strip.h"
#include "html/file_helpers.h"
#include "mail/compose/mime_builder.h"
#include "texts/editor_texts.h"

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace calvetta::editor {

namespace {

const QString kTextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");

// The help button is the last of the strip.
constexpr const char* kHelpButton = "textHelpButton";

// The most characters the text part holds, as the editor's set-up limits its edit.
constexpr qsizetype kTextLimit = 524288;

// How long the design view's copy may take to reach the clipboard before the paste goes ahead. The
// engine's process copies when it gets the processor: on a busy machine that took over 3 s.
constexpr int kCopyWaitMsecs = 10000;

// The text edit with that limit: a paste or a drop that would pass it is refused and said, a key that
// would type past it only beeps.
class LimitedTextEdit : public QPlainTextEdit
{
public:
    LimitedTextEdit(std::function<void()> refused, QWidget* parent)
        : QPlainTextEdit(parent), m_refused(std::move(refused))
    {}

    // Whether `added`, put in place of the selection, keeps the text within the limit.
    bool Fits(const QString& added) const
    {
        return toPlainText().size() - textCursor().selectedText().size() + added.size() <= kTextLimit;
    }

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasText() && !Fits(source->text()))
            return m_refused();
        QPlainTextEdit::insertFromMimeData(source);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool types = !event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier) &&
                           (event->text().at(0).isPrint() || event->key() == Qt::Key_Return ||
                            event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab);
        if (types && !Fits(event->text())) {
            QApplication::beep();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_refused;
};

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
    m_edit = new LimitedTextEdit([this] { TellTooLong(); }, this);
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
        if (text && text->size() > kTextLimit) {
            TellTooLong();
        } else if (text) {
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
    if (m_context.htmlSourceMode) {
        const QString text = mail::CSMTPMessage::HtmlToText(m_workspace.source->source());
        if (text.size() > kTextLimit)
            TellTooLong();
        else
            SetText(text);
    } else {
        SetText({});
        CopyRenderedPage();
        m_edit->paste();
    }
    m_edit->setFocus();
}

// The rendered page as the design view copies it: select all, copy, unselect. The engine copies in
// its own process, so the clipboard is waited for; a page with nothing to select copies nothing and
// the paste then takes whatever the clipboard holds. The window's commands wait meanwhile.
void TextPanel::CopyRenderedPage()
{
    const CommandLatch::Hold hold(m_workspace.form->commands());
    DesignView& view = *m_workspace.design->view();
    view.page()->triggerAction(QWebEnginePage::SelectAll);
    const bool selected = view.RunScript(QStringLiteral("!window.getSelection().isCollapsed")).toBool();
    if (selected) {
        QEventLoop loop;
        const auto copied =
            connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(kCopyWaitMsecs, &loop, &QEventLoop::quit);
        view.page()->triggerAction(QWebEnginePage::Copy);
        loop.exec();
        disconnect(copied);
    }
    view.page()->triggerAction(QWebEnginePage::Unselect);
}

void TextPanel::TellTooLong()
{
    m_context.dialogs.ShowInfo(this, m_context.texts[Text::TextTooLongCaption],
                               m_context.texts.Format(Text::TextTooLong, {QString::number(kTextLimit)}));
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
    if (static_cast<LimitedTextEdit*>(m_edit)->Fits(text))
        m_edit->insertPlainText(text);
    else
        TellTooLong();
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
