#include "gui/tabs/lists_tab.h"

#include "gui/tabs/list_commands.h"
#include "gui/tabs/list_details.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

// Column width slots L1 to L4 of the settings.
constexpr int kFirstWidthSlot = 3;

std::vector<ListColumn> Columns()
{
    return {
        {Text::ListsNameColumn, kFirstWidthSlot},
        {Text::ListsDescriptionColumn, kFirstWidthSlot + 1},
        {Text::ListsAddressColumn, kFirstWidthSlot + 2},
        {Text::ListsMembersColumn, kFirstWidthSlot + 3, true},
    };
}

std::vector<SideEntry> Panel()
{
    using E = SideEntry;
    return {
        E::HeaderOf(Text::ListsPanelHeader),
        E::LinkTo(Text::ListsPanelNewMessage, Command::NewMessage),
        E::LinkTo(Text::ListsPanelTemplates, Command::MessageTemplates),
        E::LinkTo(Text::ListsPanelNewList, Command::NewMemberList),
        E::LinkTo(Text::ListsPanelListSettings, Command::ListSettings),
        E::LinkTo(Text::ListsPanelDeleteList, Command::DeleteList),
        E::HeaderOf(Text::ListsPanelMembersHeader),
        E::LinkTo(Text::ListsPanelEditMembers, Command::EditListMembers),
        E::LinkTo(Text::ListsPanelEditSubscribers, Command::EditSubscribers),
        E::LinkTo(Text::ListsPanelEditUnsubscribers, Command::EditUnsubscribers),
        E::LinkTo(Text::ListsPanelEditReturned, Command::EditReturned),
        E::LinkTo(Text::ListsPanelImport, Command::ImportMembers),
        E::LinkTo(Text::ListsPanelExport, Command::ExportMembers),
        E::HeaderOf(Text::ListsPanelWebHeader),
        E::LinkTo(Text::ListsPanelWebform, Command::WebformGenerator),
    };
}

std::vector<Text> DetailLabels()
{
    return TextRange(Text::ListDetailName, Text::ListDetailSubscription);
}

} // namespace

ListsTab::ListsTab(AppState& state, QWidget* parent) : TabPage(state, View::Lists, parent)
{
    setObjectName(QStringLiteral("listsTab"));
    // The handlers first: the panel's links take their enabled state from the actions.
    m_commands = std::make_unique<ListCommands>(state, *this);
    state.SetListSelection([this] { return SelectedListId(); });
    SetSidePanel(Panel());
    auto* list = new RowList(state, Columns(), this);
    list->setObjectName(QStringLiteral("listsList"));
    SetMainList(list);
    auto* details = new DetailsList(state, Text::ListDetailsLabelHeader, Text::ListDetailsValueHeader,
                                    DetailLabels(), this);
    details->setObjectName(QStringLiteral("listDetails"));
    SetDetails(details, Text::ListDetailNone);
    SetActivateCommand(Command::EditListMembers);
    SetDeleteCommand(Command::DeleteList);
    SetContextCommands({Command::NewMemberList, Command::ListSettings, Command::DeleteList,
                        Command::EditListMembers, Command::EditSubscribers, Command::EditUnsubscribers,
                        Command::EditReturned, Command::ImportMembers, Command::ExportMembers,
                        Command::WebformGenerator});
    state.SetRefresher(View::Lists, [this] { Refresh(); });
}

ListsTab::~ListsTab()
{
    m_state.SetListSelection({});
}

void ListsTab::Refresh()
{
    RowList* list = mainList();
    list->BeginFill();
    if (db::Connection* database = m_state.database()) {
        m_state.lists.LoadAll(*database, m_state.settings.localSettingsPath,
                              storage::ListLoadOptions::MainProgram(), &m_state.texts,
                              [this](const QString& line) { m_state.Log(line); });
    } else {
        m_state.lists.FreeAll();
    }
    QStringList ids;
    for (const storage::CListRecord& record : m_state.lists.records()) {
        list->AddRow(record.main.identifier, ListColumns(record), QIcon::fromTheme(IconName(IconOf(record))));
        ids << record.main.identifier;
    }
    list->EndFill();
    // A list that the wizard has just made is the one the user goes on with, whatever was selected while
    // the wizard ran: its import and its message come next. When several appeared at once, none of them
    // is the one just made, and a selection stays where it was.
    if (m_shownIds) {
        QStringList appeared;
        for (const QString& id : ids)
            if (!m_shownIds->contains(id))
                appeared << id;
        if (appeared.size() == 1 || (!appeared.isEmpty() && list->CurrentKey().isEmpty()))
            list->SelectKey(appeared.front());
    }
    m_shownIds = ids;
    m_state.ListsReloaded();
    m_state.Refresh(View::Stats);
}

QString ListsTab::SelectedListId() const
{
    return mainList()->CurrentKey();
}

void ListsTab::ShowDetails(const QString& key)
{
    const storage::CListRecord* record = m_state.lists.Find(key);
    if (!record) {
        details()->ShowMissing();
        return;
    }
    const QStringList rows = ListDetailRows(*record, m_state.texts);
    for (int row = 0; row < rows.size(); ++row)
        details()->SetValue(row, rows[row]);
}

} // namespace calvetta::gui
