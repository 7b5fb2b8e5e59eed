// The list filter of the drafts, reports and statistics tabs: entry 0 for all lists, then the lists'
// names in the order of the chain. Each entry carries its LISTID, so a refill keeps the list chosen and
// the tab never shows one list's rows under another list's name.
#pragma once

#include "gui/shell/app_state.h"

class QComboBox;

namespace calvetta::gui {

// Fills the combo anew from the chain, keeping the chosen list while it is there; no change signal is
// sent. True when a chosen list is gone and the filter is back at all lists: the tab must refresh.
bool FillListFilter(QComboBox& combo, const AppState& state);

// The LISTID of the chosen entry, or empty for all lists.
QString FilterListId(const QComboBox& combo);

} // namespace calvetta::gui
