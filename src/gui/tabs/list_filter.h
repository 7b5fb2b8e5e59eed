// The list filter of the drafts, reports and statistics tabs: entry 0 for all lists, then the lists'
// names in the order of the chain, so that entry i stands for the i-th list of the chain.
#pragma once

#include "gui/shell/app_state.h"

class QComboBox;

namespace calvetta::gui {

// Empties the combo and fills it anew from the chain, back at all lists; no change signal is sent.
void FillListFilter(QComboBox& combo, const AppState& state);

// The LISTID of the chosen entry, or empty for all lists (or an entry that no longer has its list).
QString FilterListId(const QComboBox& combo, const AppState& state);

} // namespace calvetta::gui
