// The six tabs of the main view, made in one place so that the shell needs to know none of them.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/tabs/tab_page.h"

#include <map>

class QWidget;

namespace calvetta::gui {

// Makes every tab as a child of `parent`; each registers its refresher and its commands with `state`, whose
// command actions must be defined already.
std::map<View, TabPage*> MakeTabs(AppState& state, QWidget* parent);

} // namespace calvetta::gui
