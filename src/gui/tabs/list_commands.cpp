#include "gui/tabs/list_commands.h"

#include "gui/shell/service_link.h"
#include "gui/tabs/delete_list_page.h"
#include "gui/tabs/list_deletion.h"
#include "gui/tabs/lists_tab.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

struct Viewer
{
    Command command;
    Text caption;
};
// In the order of the viewers' tab numbers.
constexpr Viewer kViewers[] = {
    {Command::EditListMembers, Text::EditMembersCaption},
    {Command::EditSubscribers, Text::EditSubscribersCaption},
    {Command::EditUnsubscribers, Text::EditUnsubscribersCaption},
    {Command::EditReturned, Text::EditReturnedCaption},
};

} // namespace

ListCommands::ListCommands(AppState& state, ListsTab& tab) : m_state(state), m_tab(tab)
{
    Commands& commands = *state.commands;
    commands.Handle(Command::Synchronize, [this] { Synchronize(); });
    for (int tabNumber = 0; tabNumber < static_cast<int>(std::size(kViewers)); ++tabNumber)
        commands.Handle(kViewers[tabNumber].command, [this, tabNumber] { EditMembers(tabNumber); });
    commands.Handle(Command::ImportMembers, [this] { ImportOrExport(true); });
    commands.Handle(Command::ExportMembers, [this] { ImportOrExport(false); });
    commands.Handle(Command::DeleteList, [this] { DeleteSelectedList(); });
}

bool ListCommands::ListsLocked() const
{
    return m_state.commandFile().ReadListLock() == QLatin1String("1");
}

const storage::CListRecord* ListCommands::SelectedList(Text caption, Text noSelection)
{
    m_state.SelectTab(View::Lists);
    const QString listId = m_tab.SelectedListId();
    if (listId.isEmpty()) {
        m_state.ShowInfo(m_state.texts[caption], m_state.texts[noSelection]);
        return nullptr;
    }
    return m_state.lists.Find(listId);
}

void ListCommands::Synchronize()
{
    m_state.Log(m_state.texts[Text::SynchronizeRequested]);
    if (m_state.service.current != ShownServiceState::Running && !m_state.settings.clientMode)
        m_state.Log(m_state.texts[Text::SynchronizeServiceStopped]);
    RequestSynchronize(m_state);
}

void ListCommands::EditMembers(int viewerTab)
{
    const storage::CListRecord* list = SelectedList(kViewers[viewerTab].caption, Text::NoListSelected);
    if (!list)
        return;
    // Linked lists have a viewer of their own; a kind that neither knows starts nothing.
    const QString program = list->ext.kind == 0   ? QStringLiteral("quilbo")
                            : list->ext.kind == 1 ? QStringLiteral("quilboext")
                                                  : QString();
    if (program.isEmpty())
        return;
    m_state.RunOwnProgram(program, {QStringLiteral("-TAB%1").arg(viewerTab), list->memberTable});
}

void ListCommands::ImportOrExport(bool import)
{
    if (ListsLocked()) {
        m_state.Log(m_state.texts[import ? Text::ImportLocked : Text::ExportLocked]);
        return;
    }
    const storage::CListRecord* list =
        SelectedList(import ? Text::ImportCaption : Text::ExportCaption, Text::NoListSelected);
    if (!list)
        return;
    m_state.RunOwnProgram(
        QStringLiteral("ferrant"),
        {import ? QStringLiteral("-IMPORT") : QStringLiteral("-EXPORT"), list->main.identifier});
}

void ListCommands::DeleteSelectedList()
{
    // The service holds the member tables while it synchronises.
    if (ListsLocked()) {
        m_state.Log(m_state.texts[Text::DeleteListLocked]);
        return;
    }
    const storage::CListRecord* record = SelectedList(Text::DeleteListCaption, Text::DeleteListNoneSelected);
    if (!record) {
        if (!m_tab.SelectedListId().isEmpty())
            m_state.Log(m_state.texts[Text::DeleteListNotFound]);
        return;
    }
    const ListToDelete list = ListToDelete::Of(*record);
    AppState::PollPause pause(m_state);
    DeleteListWizard wizard(m_state, list, m_state.mainWindow);
    if (wizard.exec() != QDialog::Accepted || !m_state.database())
        return;

    DeletionOutcome outcome;
    try {
        outcome = DeleteList(*m_state.database(), m_state.dataFolder(), m_state.settings.sharedSettingsPath,
                             list, wizard.page().choices());
    } catch (const db::DatabaseError& error) {
        m_state.ShowError(m_state.texts[Text::DeletionFailedCaption],
                          m_state.texts.Format(Text::ListNotDeleted, {list.name, error.message()}));
        return;
    }
    m_state.Log(m_state.texts.Format(Text::ListDeleted, {list.name}));
    // The list is gone; what of it could not go is said in the log and to the user.
    if (outcome.result != DeletionOutcome::Result::Deleted) {
        const QString& left = m_state.texts[outcome.result == DeletionOutcome::Result::ClientsUnreadable
                                                ? Text::DeleteListClientsFailed
                                                : Text::DeleteListStatsFailed];
        m_state.Log(left);
        m_state.ShowError(m_state.texts[Text::DeletionFailedCaption], left);
    }
    if (!outcome.filesLeft.isEmpty())
        m_state.ShowError(m_state.texts[Text::DeletionFailedCaption],
                          m_state.texts.Format(Text::DeleteListFilesFailed, {outcome.filesLeft.join(u", ")}));
    if (outcome.settingsLeft)
        m_state.ShowError(
            m_state.texts[Text::DeletionFailedCaption],
            m_state.texts.Format(Text::DeleteListSettingsFailed, {m_state.settings.sharedSettingsPath}));
    // The list is gone whatever was left of it, so the tabs that name it are refilled.
    m_state.Refresh(View::Lists);
    m_state.Refresh(View::Reports);
    m_state.Refresh(View::Clients);
}

} // namespace calvetta::gui
