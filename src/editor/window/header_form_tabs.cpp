// The header form's tab bar: what leaving and entering each page runs, and the page each tab shows.
#include "editor/design/design_panel.h"
#include "editor/design/design_sync.h"
#include "editor/design/html_source_tab.h"
#include "editor/sending/preview_panel.h"
#include "editor/window/header_form.h"
#include "editor/window/text_panel.h"

#include <QStackedWidget>
#include <QTabBar>

namespace calvetta::editor {

namespace {

// The pages of the stack; both previews show in one panel.
enum Page
{
    TextPage,
    PreviewPage,
    DesignPage,
    SourcePage,
    AttachmentsPage,
};

Page PageOf(EditorTab tab)
{
    switch (tab) {
    case EditorTab::Text:
        return TextPage;
    case EditorTab::TextPreview:
    case EditorTab::HtmlPreview:
        return PreviewPage;
    case EditorTab::Design:
        return DesignPage;
    case EditorTab::Source:
        return SourcePage;
    case EditorTab::Attachments:
        return AttachmentsPage;
    }
    return TextPage;
}

} // namespace

void HeaderForm::ShowTab(EditorTab tab)
{
    if (tab == m_current) {
        ShowPage(tab);
        return;
    }
    // A command's own change of page runs under the command's hold.
    const CommandLatch::Hold hold(m_commands);
    PutTabBarAt(tab);
    SwitchTo(tab);
}

EditorTab HeaderForm::currentTab() const
{
    return m_current;
}

void HeaderForm::SelectTabQuietly(EditorTab tab)
{
    PutTabBarAt(tab);
    m_current = tab;
    ShowPage(tab);
}

void HeaderForm::PutTabBarAt(EditorTab tab)
{
    m_quiet = true;
    m_tabs->setCurrentIndex(static_cast<int>(tab));
    m_quiet = false;
    m_shownTab = tab;
}

void HeaderForm::UpdatePreview()
{
    if (m_current == EditorTab::TextPreview || m_current == EditorTab::HtmlPreview) {
        PutHeadIntoMessage();
        m_workspace.preview->Update();
    }
}

// A click on a tab. While a command or another change of page waits for the web engine the click is
// refused and the bar goes back to the tab of the page it shows.
void HeaderForm::OnTabChanged(int index)
{
    if (m_quiet)
        return;
    const CommandLatch::Hold hold(m_commands);
    if (!hold.held()) {
        PutTabBarAt(m_shownTab);
        return;
    }
    m_shownTab = static_cast<EditorTab>(index);
    SwitchTo(m_shownTab);
}

void HeaderForm::SwitchTo(EditorTab tab)
{
    LeaveTab(m_current);
    m_current = tab;
    ShowPage(tab);
    EnterTab(tab);
}

void HeaderForm::LeaveTab(EditorTab tab)
{
    if (tab == EditorTab::Design)
        SyncDesignToSource(m_workspace);
    else if (tab == EditorTab::Source)
        SyncSourceToDesign(m_workspace);
}

void HeaderForm::EnterTab(EditorTab tab)
{
    switch (tab) {
    case EditorTab::Text:
        m_workspace.text->setFocus();
        break;
    case EditorTab::TextPreview:
        PutHeadIntoMessage();
        m_workspace.preview->Enter(PreviewPanel::Mode::Text);
        break;
    case EditorTab::Design:
        m_workspace.design->FocusSurface();
        if (!m_designEntered) {
            m_designEntered = true;
            SyncSourceToDesign(m_workspace);
        }
        break;
    case EditorTab::HtmlPreview:
        PutHeadIntoMessage();
        m_workspace.preview->Enter(PreviewPanel::Mode::Html);
        break;
    case EditorTab::Source:
        m_workspace.source->FocusSource();
        break;
    case EditorTab::Attachments:
        break;
    }
}

void HeaderForm::ShowPage(EditorTab tab)
{
    m_pages->setCurrentIndex(PageOf(tab));
}

} // namespace calvetta::editor
