#include "gui/webform/webform_command.h"

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "gui/webform/webform_state.h"
#include "gui/webform/webform_wizard.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

WebformCommand::WebformCommand(AppState& state) : m_state(state)
{
    state.commands->Handle(Command::WebformGenerator, [this] { Run(); });
}

void WebformCommand::Run()
{
    m_state.SelectTab(View::Lists);
    const QString listId = m_state.SelectedListId();
    if (listId.isEmpty()) {
        m_state.ShowInfo(m_state.texts[Text::WebformIntroTitle], m_state.texts[Text::NoListSelected]);
        return;
    }
    const storage::CListRecord* found = m_state.lists.Find(listId);
    if (!found)
        return;
    // A copy: the chain may be reloaded while the wizard is open.
    const storage::CListRecord list = *found;
    AppState::PollPause pause(m_state);
    WebformWizard wizard(m_state, *m_state.webform, list, m_state.mainWindow);
    wizard.exec();
}

} // namespace calvetta::gui
