// The command "List Settings" and the list property sheet that it and the program options open.
#pragma once

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::gui {

class AppState;

// Runs the sheet for one list of the chain and, on OK, stores the chain and refreshes the lists tab.
// The record must not be used afterwards: the refresh rebuilds the chain. While the service
// synchronises the lists, the user is told so and nothing opens.
void EditListSettings(AppState& state, storage::CListRecord* record);

// Opens the sheet of the list selected in the lists tab.
class ListSettingsCommand
{
public:
    explicit ListSettingsCommand(AppState& state);

    void Run();

private:
    AppState& m_state;
};

} // namespace calvetta::gui
