// The sheet of one external client account: name, address and description; the two subject
// passwords, with the button that has the instruction message sent again; and the account's switches.
#pragma once

#include <QString>

namespace calvetta::gui {

class AppState;

// Runs the sheet for the client `userId` and, on OK, stores the account. A client that is gone shows
// no sheet. The caller refreshes the clients list afterwards in any case.
void EditClientAccount(AppState& state, const QString& userId);

} // namespace calvetta::gui
