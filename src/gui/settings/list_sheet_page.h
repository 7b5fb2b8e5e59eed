// What the seven pages of the list settings sheet have in common: they edit one ListSheetValues, fill
// their controls from it the first time they are shown, and read the controls back whenever they are
// left or OK is pressed. A page never shown leaves its values as the sheet was given them.
#pragma once

#include "gui/settings/list_sheet_values.h"
#include "gui/settings/settings_page.h"

namespace calvetta::gui {

class ListSheetPage : public SettingsPage
{
public:
    ListSheetPage(AppState& state, ListSheetValues& values, const char* objectName, QWidget* parent)
        : SettingsPage(state, objectName, std::nullopt, parent), m_values(values)
    {}

protected:
    ListSheetValues& m_values;
};

} // namespace calvetta::gui
