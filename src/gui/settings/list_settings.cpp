#include "gui/settings/list_settings.h"

#include "gui/settings/list_fields_page.h"
#include "gui/settings/list_handling_page.h"
#include "gui/settings/list_mailbox_page.h"
#include "gui/settings/list_names_page.h"
#include "gui/settings/list_optin_page.h"
#include "gui/settings/list_responders_page.h"
#include "gui/settings/list_sheet_values.h"
#include "gui/settings/list_smtp_page.h"
#include "gui/settings/property_sheet.h"
#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

template <class Page> ListSheetPage* Make(AppState& state, ListSheetValues& values)
{
    return new Page(state, values);
}

struct PageEntry
{
    Text title;
    ListSheetPage* (*make)(AppState&, ListSheetValues&);
};
// In tab order: the general pages first, then the mail servers, then the answers.
constexpr PageEntry kPages[] = {
    {Text::ListNamesTab, &Make<ListProp1>},    {Text::ListFieldsTab, &Make<ListProp7>},
    {Text::ListHandlingTab, &Make<ListProp4>}, {Text::ListMailboxTab, &Make<ListProp2>},
    {Text::ListSmtpTab, &Make<ListProp3>},     {Text::ListRespondersTab, &Make<ListProp5>},
    {Text::ListOptInTab, &Make<ListProp6>},
};

bool ListsLocked(const AppState& state)
{
    return state.commandFile().ReadListLock() == QLatin1String("1");
}

// Writes the whole chain. Whatever came of it, the lists tab then shows what the database holds.
void SaveLists(AppState& state, const QString& listName)
{
    bool saved = false;
    try {
        saved = state.database() && state.lists.SaveAll(*state.database());
    } catch (const db::DatabaseError&) {
    }
    if (saved)
        state.Log(state.texts.Format(Text::ListSettingsChanged, {listName}));
    else
        state.ShowError(state.texts[Text::ListsNotSavedCaption], state.texts[Text::ListsNotSaved]);
    state.Refresh(View::Lists);
}

} // namespace

void EditListSettings(AppState& state, storage::CListRecord* record)
{
    if (ListsLocked(state)) {
        state.ShowInfo(state.texts[Text::ListSettingsLockedCaption],
                       state.texts[Text::ListSettingsLockedBox]);
        return;
    }
    if (!record)
        return;
    // A refresh asked for meanwhile would rebuild the chain that holds the record.
    AppState::PollPause pause(state);

    ListSheetValues values = SheetValuesOf(*record, state.settings.databaseLink);
    PropertySheet sheet(state.texts.Format(Text::ListSheetCaption, {record->main.name}), state.mainWindow);
    sheet.setObjectName(QStringLiteral("listSheet"));
    for (const PageEntry& page : kPages)
        sheet.AddPage(page.make(state, values), state.texts[page.title]);
    if (sheet.exec() != QDialog::Accepted)
        return;

    StoreSheetValues(values, *record);
    SaveLists(state, values.name);
}

ListSettingsCommand::ListSettingsCommand(AppState& state) : m_state(state)
{
    state.commands->Handle(Command::ListSettings, [this] { Run(); });
}

void ListSettingsCommand::Run()
{
    if (ListsLocked(m_state)) {
        m_state.Log(m_state.texts[Text::ListSettingsLocked]);
        return;
    }
    m_state.SelectTab(View::Lists);
    const QString listId = m_state.SelectedListId();
    if (listId.isEmpty()) {
        m_state.ShowInfo(m_state.texts[Text::ListSettingsCaption],
                         m_state.texts[Text::ListSettingsNoneSelected]);
        return;
    }
    if (storage::CListRecord* record = m_state.lists.Find(listId))
        EditListSettings(m_state, record);
}

} // namespace calvetta::gui
