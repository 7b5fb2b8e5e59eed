// The update manager: this program's version, its release and today's date, where update information
// comes from, the switch of the check at every start (stored at once), and the check on demand.
#pragma once

#include "gui/shell/app_state.h"

#include <functional>

#include <QDialog>

namespace calvetta::gui {

class UpdateManager : public QDialog
{
    Q_OBJECT

public:
    // `checkUpdate` runs the check with its boxes owned by the dialog.
    UpdateManager(AppState& state, std::function<void(QWidget* owner)> checkUpdate, QWidget* parent);

private:
    AppState& m_state;
};

// AUTOUPDATE: written to the shared settings file ("1" or "0") and taken over by the running program.
// False, with nothing taken over, when the file cannot be written.
bool SetAutoUpdate(AppState& state, bool on);

// "%0.2d/%d": 10/2023.
QString MonthAndYear(int month, int year);

} // namespace calvetta::gui
