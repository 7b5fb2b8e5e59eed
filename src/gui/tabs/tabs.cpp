#include "gui/tabs/tabs.h"

#include "gui/tabs/clients_tab.h"
#include "gui/tabs/drafts_tab.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/reports_tab.h"
#include "gui/tabs/stats_tab.h"
#include "gui/tabs/tasks_tab.h"

namespace calvetta::gui {

std::map<View, TabPage*> MakeTabs(AppState& state, QWidget* parent)
{
    // The tabs that filter by list are made before the lists tab, whose first refresh fills their filters.
    std::map<View, TabPage*> tabs;
    tabs[View::Drafts] = new DraftsTab(state, parent);
    tabs[View::Stats] = new StatsTab(state, parent);
    tabs[View::Reports] = new ReportsTab(state, parent);
    tabs[View::Tasks] = new TasksTab(state, parent);
    tabs[View::Clients] = new ClientsTab(state, parent);
    tabs[View::Lists] = new ListsTab(state, parent);
    // The tasks and reports tabs fill themselves when made; the lists' refresh also fills the filters
    // and the statistics.
    for (const View view : {View::Drafts, View::Lists, View::Clients})
        tabs[view]->Refresh();
    return tabs;
}

} // namespace calvetta::gui
