// The commands of the editor's menu and banner buttons. New, Send and opening an HTML file hand over
// to a fresh editor process and end this one; a failed save or start leaves the message open.
#include "editor/design/design_panel.h"
#include "editor/design/design_sync.h"
#include "editor/design/external_editor.h"
#include "editor/design/html_source_tab.h"
#include "editor/design/template_gallery.h"
#include "editor/sending/test_message.h"
#include "editor/window/attachments_panel.h"
#include "editor/window/drafts_list.h"
#include "editor/window/header_form.h"
#include "editor/window/main_window.h"
#include "editor/window/text_panel.h"
#include "editor/window/window_rect.h"
#include "platform/profile.h"
#include "storage/command_file.h"
#include "texts/editor_texts.h"

#include <QFile>
#include <QTabBar>

namespace calvetta::editor {

namespace {

const QString kEditorProgram = QStringLiteral("tavoeditor");

} // namespace

void MainWindow::Run(EditorCommand command)
{
    // Exit only closes the window; the close takes the latch itself.
    if (command == EditorCommand::Exit)
        return Exit();
    const CommandLatch::Hold hold(m_workspace.form->commands());
    if (!hold.held())
        return;
    switch (command) {
    case EditorCommand::New:
        return NewMessage();
    case EditorCommand::Open:
        return OpenMessage();
    case EditorCommand::Save:
        SaveMessage();
        return;
    case EditorCommand::SaveAsNew:
        if (CanSave()) {
            m_workspace.message.m_strFileName.clear();
            SaveMessage();
        }
        return;
    case EditorCommand::SaveAndExit:
        return SaveAndExit();
    case EditorCommand::Exit:
        return Exit();
    case EditorCommand::Send:
        return SendMessage();
    case EditorCommand::Test:
        return TestMessage();
    case EditorCommand::ImportText:
        return ImportText();
    case EditorCommand::ImportHtml:
        return ImportHtml();
    case EditorCommand::AddAttachment:
        return AddAttachment();
    case EditorCommand::Templates:
        return Templates();
    case EditorCommand::ExternalEditor:
        return SelectExternalEditor();
    }
}

// True when the command may go on: nothing to save, saved, or the changes given up.
bool MainWindow::AskToSave(int captionText)
{
    PrepareSave();
    if (!m_context.modified())
        return true;
    switch (m_context.dialogs.AskYesNoCancel(this, m_context.texts.At(captionText),
                                             m_context.texts[Text::SaveChangesQuestion])) {
    case widgets::Answer::Yes:
        return SaveMessage();
    case widgets::Answer::No:
        return true;
    default:
        return false;
    }
}

bool MainWindow::SaveMessage()
{
    if (!CanSave())
        return false;
    PrepareSave();
    storage::CTmsgMessage& message = m_workspace.message;
    const QString path = m_context.messageMode
                             ? m_workspace.messagePath
                             : m_context.dataFolder + QLatin1String("msg/") + message.m_strFileName;
    message.m_nSourceMode = m_context.htmlSourceMode ? 1 : 0;
    if (!message.Save(path)) {
        m_context.dialogs.ShowError(this, m_context.texts[Text::SaveFailedCaption],
                                    m_context.texts.Format(Text::SaveFailed, {path}));
        m_context.MarkModified();
        return false;
    }
    m_workspace.messagePath = path;
    m_context.ClearModified();
    SyncSourceToDesign(m_workspace);
    // The main program shows the draft at its next look at the command file.
    storage::CommandFile(m_context.dataFolder).WriteGuiCommand(storage::GuiCommand::RefreshAll);
    return true;
}

// A copy of the message as the window holds it, saved or not, under the data folder's temp folder.
bool MainWindow::WriteCopy(const QString& path)
{
    m_workspace.message.m_nSourceMode = m_context.htmlSourceMode ? 1 : 0;
    if (m_workspace.message.Save(path))
        return true;
    m_context.dialogs.ShowError(this, m_context.texts[Text::SaveFailedCaption],
                                m_context.texts.Format(Text::CopyFailed, {path}));
    return false;
}

void MainWindow::SaveAndExit()
{
    PrepareSave();
    if (!CanSave() || !SaveMessage())
        return;
    SaveEditorWindowRect(*this, m_context.localSettingsPath);
    EndEditor();
}

void MainWindow::Exit()
{
    close(); // closeEvent keeps the rectangle and asks
}

void MainWindow::NewMessage()
{
    if (!AskToSave(static_cast<int>(Text::BannerNew)))
        return;
    const bool wasModified = m_context.modified();
    m_context.ClearModified();
    if (!StartNextEditor({}) && wasModified)
        m_context.MarkModified();
}

void MainWindow::OpenMessage()
{
    if (!AskToSave(static_cast<int>(Text::BannerOpen)))
        return;
    DraftsList drafts(m_context, this);
    if (drafts.exec() == QDialog::Accepted) {
        m_workspace.messagePath = drafts.chosenPath();
        LoadMessage();
        m_workspace.form->UpdatePreview();
        m_context.ClearModified();
        return;
    }
    if (drafts.alternativeChosen())
        OpenHtmlInNextEditor();
}

void MainWindow::OpenHtmlInNextEditor()
{
    const QString path = m_context.files.OpenFile(
        this, QString(m_context.texts[Text::MenuImportHtml]).remove(QLatin1Char('&')),
        QStringLiteral("Webpages (*.htm *.html);;All Files (*)"), QStringLiteral("/"));
    if (path.isEmpty())
        return;
    const bool wasModified = m_context.modified();
    m_context.ClearModified();
    SaveEditorWindowRect(*this, m_context.localSettingsPath);
    if (!StartNextEditor({QStringLiteral("-HTML"), path}) && wasModified)
        m_context.MarkModified();
}

void MainWindow::SendMessage()
{
    PrepareSave();
    if (!CanSave())
        return;
    if (m_context.modified() &&
        m_context.dialogs.AskYesNo(this, m_context.texts[Text::SendCaption],
                                   m_context.texts[Text::SaveChangesQuestion]) == widgets::Answer::Yes &&
        !SaveMessage())
        return;
    // The mailing is built from the message as the window holds it, saved or not.
    const QString copy = m_context.dataFolder + QLatin1String("temp/") + m_workspace.message.m_strFileName;
    if (!WriteCopy(copy))
        return;
    if (!StartNextEditor({QStringLiteral("-SEND"), copy}))
        QFile::remove(copy);
}

void MainWindow::TestMessage()
{
    PrepareSave();
    if (!m_workspace.form->selectedList() && !m_context.messageMode) {
        m_context.dialogs.ShowInfo(this, m_context.texts[Text::TestNeedsListCaption],
                                   m_context.texts[Text::TestNeedsList]);
        return;
    }
    const QString copy = m_context.dataFolder + QLatin1String("temp/") + m_workspace.message.m_strFileName;
    if (!WriteCopy(copy))
        return;
    setEnabled(false);
    RunTestMessage(m_workspace, copy);
    QFile::remove(copy);
    setEnabled(true);
}

void MainWindow::ImportText()
{
    PrepareSave();
    m_workspace.form->ShowTab(EditorTab::Text);
    m_workspace.text->OnLoadText();
    m_workspace.form->tabBar()->setFocus();
}

void MainWindow::ImportHtml()
{
    m_workspace.form->ShowTab(m_context.htmlSourceMode ? EditorTab::Source : EditorTab::Design);
    m_workspace.design->OnOpenHtml();
    m_workspace.form->tabBar()->setFocus();
}

void MainWindow::AddAttachment()
{
    PrepareSave();
    m_workspace.form->ShowTab(EditorTab::Attachments);
    m_workspace.attachments->OnAddFile();
    m_workspace.form->tabBar()->setFocus();
}

void MainWindow::Templates()
{
    if (!AskToSave(static_cast<int>(Text::BannerTemplates)))
        return;
    const std::optional<TemplateChoice> choice =
        RunTemplateGallery(m_context, m_context.htmlSourceMode, this);
    if (!choice)
        return;
    const bool switched = m_context.htmlSourceMode != choice->sourceMode;
    m_context.htmlSourceMode = choice->sourceMode;
    m_workspace.form->ShowTab(choice->sourceMode ? EditorTab::Source : EditorTab::Design);
    m_workspace.source->SetSourceModeCheck(choice->sourceMode);
    if (switched)
        SyncSourceToDesign(m_workspace); // also when the template cannot be read
    BuildFromTemplate(m_workspace, choice->file, choice->unsubscribeBlock, choice->infoBlock);
}

void MainWindow::SelectExternalEditor()
{
    const QString current = Profile(m_context.localSettingsPath)
                                .ReadString(QStringLiteral("EDITOR"), QStringLiteral("EXTEDITOR"), {}, 260);
    RunSelectExternalEditor(m_context, current.trimmed(), this);
}

// The next editor is started as the program folder's tavoeditor with the words as they are; this one
// ends only once it has started. A start that fails has been reported and leaves this editor open.
bool MainWindow::StartNextEditor(const QStringList& arguments)
{
    if (!m_context.StartProcess(kEditorProgram, arguments, this))
        return false;
    EndEditor();
    return true;
}

void MainWindow::EndEditor()
{
    m_ended = true;
    close();
}

} // namespace calvetta::editor
