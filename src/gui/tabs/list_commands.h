// The commands on the list selected in the lists tab: the member viewers, import and export, deleting
// the list, and asking the service for a synchronisation pass. The outside member programs are started
// with the list's member table or LISTID and never waited for.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

class ListsTab;

class ListCommands
{
public:
    // Sets the handlers of the commands.
    ListCommands(AppState& state, ListsTab& tab);

    void Synchronize();
    // Tab 0 members, 1 subscribers, 2 unsubscribers, 3 returned.
    void EditMembers(int viewerTab);
    void ImportOrExport(bool import);
    void DeleteSelectedList();

private:
    // The record of the selected row after showing the lists tab; null, with the box of `caption`
    // shown, when no row is selected.
    const storage::CListRecord* SelectedList(Text caption, Text noSelection);
    bool ListsLocked() const;

    AppState& m_state;
    ListsTab& m_tab;
};

} // namespace calvetta::gui
