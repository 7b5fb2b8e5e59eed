// Every command works on the engine's document through scripts in the application world; the message
// is marked modified as each button's row says, and the document is marked edited only when it may have
// changed, so that the source is rewritten from the view no more often than needed.
#include "editor/design/design_panel.h"

#include "editor/design/design_strip.h"
#include "editor/design/design_sync.h"
#include "editor/design/design_view.h"
#include "editor/design/external_editor.h"
#include "editor/design/html_source_tab.h"
#include "editor/design/insert_dialogs.h"
#include "editor/design/template_gallery.h"
#include "editor/design/tool_strip.h"
#include "html/file_helpers.h"
#include "mail/compose/mail_text.h"
#include "texts/editor_texts.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace calvetta::editor {

namespace {

constexpr char kEmptyDocument[] = "<HTML><HEAD><META content=\"text/html; charset=utf-8\" "
                                  "http-equiv=Content-Type></HEAD><BODY></BODY></HTML>";

// Runs a command with its value when the document offers it; a document without a caret gets one at
// the start of its body first, so that an insertion has a place to go.
constexpr char kCommandScript[] = R"((function (command, value, needsEnabled) {
  var selection = document.getSelection();
  if (window.heldRange) {
    selection.removeAllRanges();
    selection.addRange(window.heldRange);
    window.heldRange = null;
  }
  if (selection && !selection.rangeCount && document.body) selection.collapse(document.body, 0);
  if (!document.queryCommandSupported(command)) return false;
  if (needsEnabled && !document.queryCommandEnabled(command)) return false;
  return value === null ? document.execCommand(command, false) : document.execCommand(command, false, value);
}))";

// A dialog takes the focus from the view; the selection it was opened on is held in the application
// world, out of the page's reach, and given back to the command.
constexpr char kHoldSelection[] = R"((function () {
  var selection = document.getSelection();
  window.heldRange = selection && selection.rangeCount ? selection.getRangeAt(0).cloneRange() : null;
})())";

QString ScriptCall(const char* function, const QJsonArray& arguments)
{
    const QByteArray json = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(function) + QLatin1Char('(') +
           QString::fromUtf8(json.mid(1, json.size() - 2)) + QLatin1Char(')');
}

// The engine answers a colour as "rgb(r, g, b)" or "rgba(...)".
QColor ColourOfValue(const QString& value)
{
    static const QRegularExpression rgb(QStringLiteral("rgba?\\((\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch match = rgb.match(value);
    if (!match.hasMatch())
        return QColor(value).isValid() ? QColor(value) : QColor(Qt::black);
    return QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

constexpr QWebEnginePage::WebAction PageActionOf(std::string_view name)
{
    return name == "cut"    ? QWebEnginePage::Cut
           : name == "copy" ? QWebEnginePage::Copy
                            : QWebEnginePage::Paste;
}

} // namespace

DesignPanel::DesignPanel(EditorWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("designPanel"));
    m_view = new DesignView(this);
    m_view->setObjectName(QStringLiteral("designView"));
    connect(m_view, &DesignView::keyTyped, this, &DesignPanel::OnKeyTyped);
    connect(m_view, &DesignView::linkKeyPressed, this, &DesignPanel::OnInsertLink);
    connect(m_view, &DesignView::documentChanged, this, &DesignPanel::OnDocumentChanged);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgb(201, 202, 203)"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeStrip());
    layout->addWidget(line);
    layout->addWidget(m_view, 1);
    LoadHtml(QString::fromLatin1(kEmptyDocument));
}

QWidget* DesignPanel::MakeStrip()
{
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("designStrip"));
    QHBoxLayout* row = MakeToolStripRow(strip);
    for (const StripButton& entry : DesignStrip()) {
        if (entry.groupStart) {
            auto* separator = new QFrame;
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            row->addSpacing(4);
            row->addWidget(separator);
            row->addSpacing(4);
        }
        QToolButton* button =
            MakeStripButton(entry.name, entry.icon, m_workspace.context.texts[entry.tooltip]);
        button->setFocusPolicy(Qt::NoFocus); // the caret stays in the document
        connect(button, &QToolButton::clicked, this, [this, &entry] { RunStripButton(entry); });
        row->addWidget(button);
        m_buttons.push_back(button);
    }
    row->addStretch(1);
    return strip;
}

void DesignPanel::RunStripButton(const StripButton& button)
{
    EditorContext& context = m_workspace.context;
    switch (button.kind) {
    case StripKind::NewDocument:
        return OnNewDocument();
    case StripKind::OpenHtml:
        return OnOpenHtml();
    case StripKind::SaveHtml:
        return OnSaveHtml();
    case StripKind::PageAction:
        m_view->page()->triggerAction(PageActionOf(button.command));
        if (std::string_view(button.command) != "copy")
            MarkEdited();
        context.MarkModified();
        return FocusSurface();
    case StripKind::Command:
        RunCommand(QString::fromLatin1(button.command));
        MarkEdited();
        context.MarkModified();
        return FocusSurface();
    case StripKind::FontFace:
        return OnFontFace();
    case StripKind::FontSize:
        return OnFontSize();
    case StripKind::TextColour:
        return OnTextColour();
    case StripKind::Image:
        return OnInsertImage();
    case StripKind::Link:
        return OnInsertLink();
    case StripKind::ExternalEditor:
        return OnExternalEditor();
    case StripKind::Help:
        context.OpenAddress(context.texts[Text::DesignHelpPage], this);
        return;
    }
}

bool DesignPanel::RunCommand(const QString& command, const QVariant& value, bool needsEnabled)
{
    m_view->setFocus();
    const QJsonArray arguments{command, value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue(),
                               needsEnabled};
    return m_view->RunScript(ScriptCall(kCommandScript, arguments)).toBool();
}

void DesignPanel::HoldSelection()
{
    m_view->RunScript(QString::fromLatin1(kHoldSelection));
}

QVariant DesignPanel::CommandValue(const QString& command)
{
    return m_view->RunScript(ScriptCall(
        "(function (c) { return document.queryCommandSupported(c) ? document.queryCommandValue(c) : ''; })",
        QJsonArray{command}));
}

void DesignPanel::LoadHtml(const QString& html)
{
    if (!m_view)
        return;
    EditorContext& context = m_workspace.context;
    const bool editable = !m_readOnly && !context.htmlSourceMode;
    const bool loaded = m_view->LoadDocument(FoldBlanks(html), editable);
    m_locked = !editable || !loaded;
    m_edited = false;
    if (!loaded)
        context.dialogs.ShowError(this, context.texts[Text::StartCaption],
                                  context.texts[Text::DesignUnwritable]);
}

QString DesignPanel::DocumentHtml()
{
    return m_view->DocumentHtml();
}

bool DesignPanel::edited() const
{
    if (m_readOnly || m_locked)
        return false;
    if (!m_edited)
        m_view->SettleChecks(); // may set it
    return m_edited;
}

void DesignPanel::ClearEdited()
{
    m_edited = false;
    m_view->TakeDocumentAsLoaded();
}

void DesignPanel::MarkEdited()
{
    m_edited = true;
}

void DesignPanel::OnKeyTyped(bool changesDocument)
{
    if (m_readOnly || m_locked)
        return;
    if (changesDocument)
        MarkEdited();
    if (!m_workspace.context.modified())
        m_workspace.context.MarkModified();
}

void DesignPanel::OnDocumentChanged()
{
    // Not every change comes with a key that marks the message (a middle-click paste, a drop).
    if (m_readOnly || m_locked)
        return;
    MarkEdited();
    if (!m_workspace.context.modified())
        m_workspace.context.MarkModified();
}

void DesignPanel::OnNewDocument()
{
    const storage::LanguageTexts& texts = m_workspace.context.texts;
    if (m_workspace.context.dialogs.AskYesNo(this, texts[Text::NewDocumentCaption],
                                             texts[Text::NewDocumentQuestion]) == widgets::Answer::Yes) {
        LoadHtml(QString::fromLatin1(kEmptyDocument));
        MarkEdited(); // the source must follow the empty document
    }
    FocusSurface();
}

void DesignPanel::OnOpenHtml()
{
    EditorContext& context = m_workspace.context;
    const QString path =
        context.files.OpenFile(this, context.texts[Text::OpenHtmlCaption], WebpageFilter(context.texts), {});
    if (!path.isEmpty())
        BuildFromTemplate(m_workspace, path, false, false);
    FocusSurface();
}

void DesignPanel::OnSaveHtml()
{
    SaveHtmlAs(m_workspace.context, this, DocumentHtml());
    FocusSurface();
}

void DesignPanel::OnFontFace()
{
    HoldSelection();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("fontFaceMenu"));
    menu.addAction(m_workspace.context.texts[Text::FontFaceMenuTitle])->setEnabled(false);
    for (const char* face : MailFontFaces())
        menu.addAction(QString::fromLatin1(face));
    if (const QAction* chosen = menu.exec(QCursor::pos()); chosen && chosen != menu.actions().first()) {
        RunCommand(QStringLiteral("fontName"), chosen->text());
        MarkEdited();
    }
    m_workspace.context.MarkModified();
    FocusSurface();
}

void DesignPanel::OnFontSize()
{
    HoldSelection();
    // The seven sizes of HTML, with the points a reader sees them in.
    static constexpr int kPoints[] = {8, 10, 12, 14, 18, 24, 36};
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("fontSizeMenu"));
    menu.addAction(m_workspace.context.texts[Text::FontSizeMenuTitle])->setEnabled(false);
    for (int size = 1; size <= 7; ++size)
        menu.addAction(QStringLiteral("%1 (%2pt)").arg(size).arg(kPoints[size - 1]))->setData(size);
    if (const QAction* chosen = menu.exec(QCursor::pos()); chosen && chosen->data().isValid()) {
        RunCommand(QStringLiteral("fontSize"), chosen->data().toInt());
        MarkEdited();
    }
    m_workspace.context.MarkModified(); // also when the menu was dismissed
    FocusSurface();
}

void DesignPanel::OnTextColour()
{
    HoldSelection();
    const QColor current = ColourOfValue(CommandValue(QStringLiteral("foreColor")).toString());
    if (const auto chosen = m_workspace.context.files.ChooseColor(this, current)) {
        m_workspace.context.MarkModified();
        RunCommand(QStringLiteral("foreColor"), chosen->name());
        MarkEdited();
    }
    FocusSurface();
}

void DesignPanel::OnInsertImage()
{
    HoldSelection();
    const auto source = AskImageSource(m_workspace.context, this);
    if (!source)
        return;
    m_workspace.context.MarkModified();
    RunCommand(QStringLiteral("insertImage"), *source, false);
    MarkEdited();
    FocusSurface();
}

void DesignPanel::OnInsertLink()
{
    if (m_readOnly)
        return; // Ctrl+K still arrives in view mode
    HoldSelection();
    const auto address = AskLinkAddress(m_workspace.context, this);
    if (!address)
        return;
    m_workspace.context.MarkModified();
    RunCommand(QStringLiteral("createLink"), *address, false);
    MarkEdited();
    FocusSurface();
}

void DesignPanel::OnExternalEditor()
{
    const auto edited = EditInExternalEditor(m_workspace, DocumentHtml(), this);
    if (!edited)
        return;
    if (m_workspace.source)
        m_workspace.source->SetSource(*edited);
    SyncSourceToDesign(m_workspace);
    m_workspace.context.MarkModified();
}

void DesignPanel::PasteText(const QString& text)
{
    RunCommand(QStringLiteral("insertText"), text);
    MarkEdited();
    FocusSurface();
}

void DesignPanel::FocusSurface()
{
    m_view->setFocus();
}

void DesignPanel::DisableEditing()
{
    m_readOnly = true;
    for (QToolButton* button : m_buttons)
        button->setEnabled(button->objectName() == QLatin1String("helpButton"));
    m_view->SetDesignMode(false);
}

} // namespace calvetta::editor
