#include "gui/tabs/clients_tab.h"

#include "gui/settings/client_account_sheet.h"
#include "gui/tabs/client_accounts.h"
#include "gui/tabs/task_texts.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

// Column width slots C1 to C4 of the settings.
constexpr int kFirstWidthSlot = 17;

struct ClientMessage
{
    Command command;
    const char* fileName;
};
constexpr ClientMessage kClientMessages[] = {
    {Command::EditInitialMessage, "initclient.msg9"},
    {Command::EditConfirmationMessage, "confirmation.msg9"},
    {Command::EditReportMessage, "report.msg9"},
};

} // namespace

ClientsTab::ClientsTab(AppState& state, QWidget* parent) : TabPage(state, View::Clients, parent)
{
    setObjectName(QStringLiteral("clientsTab"));
    Commands& commands = *state.commands;
    commands.Handle(Command::NewAccount, [this] {
        m_state.RunOwnProgram(QStringLiteral("tavowiz"), {QStringLiteral("-ADDUSER")});
    });
    commands.Handle(Command::AccountSettings, [this] { EditSelected(); });
    commands.Handle(Command::DeleteAccount, [this] { DeleteSelected(); });
    for (const ClientMessage& message : kClientMessages)
        commands.Handle(message.command,
                        [this, message] { EditClientMessage(QLatin1String(message.fileName)); });

    using E = SideEntry;
    SetSidePanel({
        E::HeaderOf(Text::ClientsPanelHeader),
        E::LinkTo(Text::ClientsPanelNewAccount, Command::NewAccount),
        E::LinkTo(Text::ClientsPanelAccountSettings, Command::AccountSettings),
        E::LinkTo(Text::ClientsPanelDeleteAccount, Command::DeleteAccount),
        E::HeaderOf(Text::ClientsPanelMessagesHeader),
        E::LinkTo(Text::ClientsPanelInitialMessage, Command::EditInitialMessage),
        E::LinkTo(Text::ClientsPanelConfirmationMessage, Command::EditConfirmationMessage),
        E::LinkTo(Text::ClientsPanelReportMessage, Command::EditReportMessage),
    });
    std::vector<ListColumn> columns;
    for (int i = 0; i < 4; ++i)
        columns.push_back({TextAfter(Text::ClientsNameColumn, i), kFirstWidthSlot + i});
    auto* list = new RowList(state, columns, this);
    list->setObjectName(QStringLiteral("clientsList"));
    SetMainList(list);
    const std::vector<Text> labels = TextRange(Text::ClientDetailName, Text::ClientDetailReport);
    auto* details =
        new DetailsList(state, Text::ClientDetailsLabelHeader, Text::ClientDetailsValueHeader, labels, this);
    details->setObjectName(QStringLiteral("clientDetails"));
    SetDetails(details, Text::ClientDetailNone);
    SetActivateCommand(Command::AccountSettings);
    SetDeleteCommand(Command::DeleteAccount);
    SetContextCommands({Command::NewAccount, Command::AccountSettings, Command::DeleteAccount,
                        Command::EditInitialMessage, Command::EditConfirmationMessage,
                        Command::EditReportMessage});
    state.SetRefresher(View::Clients, [this] { Refresh(); });
}

void ClientsTab::Refresh()
{
    RowList* list = mainList();
    list->BeginFill();
    const auto clients = m_state.database() ? ReadClients(*m_state.database()) : std::nullopt;
    for (const storage::UserRow& client : clients.value_or(std::vector<storage::UserRow>{}))
        list->AddRow(
            client.USERID, ClientColumns(client, m_state.lists),
            QIcon::fromTheme(client.USTATUS == static_cast<std::int32_t>(storage::ClientStatus::Disabled)
                                 ? QStringLiteral("im-user-offline")
                                 : QStringLiteral("im-user")));
    list->EndFill();
}

void ClientsTab::ShowDetails(const QString& key)
{
    if (!m_state.database()) {
        details()->ShowMissing();
        return;
    }
    std::optional<storage::UserRow> client;
    try {
        client = ReadClientAccount(*m_state.database(), key);
    } catch (const db::DatabaseError&) {
        m_state.Log(m_state.texts[Text::ClientDetailsCannotRead]);
        details()->ShowMissing();
        return;
    }
    if (!client) {
        details()->ShowMissing();
        return;
    }
    const QStringList rows = ClientDetailRows(*client, m_state.lists, m_state.texts);
    for (int row = 0; row < rows.size(); ++row)
        details()->SetValue(row, rows[row]);
}

void ClientsTab::EditSelected()
{
    m_state.SelectTab(View::Clients);
    const QString userId = mainList()->CurrentKey();
    if (userId.isEmpty()) {
        m_state.ShowInfo(m_state.texts[Text::AccountSettingsCaption], m_state.texts[Text::NoAccountSelected]);
        return;
    }
    EditClientAccount(m_state, userId);
    Refresh();
}

void ClientsTab::DeleteSelected()
{
    m_state.SelectTab(View::Clients);
    const QString userId = mainList()->CurrentKey();
    if (userId.isEmpty() || !m_state.database()) {
        m_state.ShowInfo(m_state.texts[Text::DeleteAccountCaption], m_state.texts[Text::NoAccountSelected]);
        return;
    }
    db::Connection& database = *m_state.database();
    QString account, listName;
    try {
        if (const auto client = ReadClientAccount(database, userId)) {
            account = AccountText(*client);
            listName = ListText(m_state.lists, client->LISTID);
        }
    } catch (const db::DatabaseError&) {
        m_state.Log(m_state.texts[Text::DeleteAccountCannotRead]);
        return;
    }
    if (m_state.AskYesNo(m_state.texts[Text::DeleteAccountQuestionCaption],
                         m_state.texts[Text::DeleteAccountQuestion]) != widgets::Answer::Yes)
        return;
    {
        AppState::PollPause pause(m_state);
        try {
            // An account that vanished meanwhile is not logged as deleted.
            if (DeleteClient(database, userId))
                m_state.Log(m_state.texts.Format(Text::AccountDeleted, {account, listName}));
        } catch (const db::DatabaseError& error) {
            m_state.ShowError(m_state.texts[Text::DeletionFailedCaption],
                              m_state.texts.Format(Text::AccountNotDeleted, {account, error.message()}));
        }
    }
    Refresh();
    details()->ShowMissing();
}

void ClientsTab::EditClientMessage(const QString& fileName)
{
    // The editor takes the rest of its command line as the path, so a path with blanks is fine.
    m_state.RunOwnProgram(
        QStringLiteral("tavoeditor"),
        {QStringLiteral("-MSG"), m_state.dataFolder() + QStringLiteral("default/") + fileName});
}

} // namespace calvetta::gui
