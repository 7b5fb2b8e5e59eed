// The question before the service is stopped: Yes, No (the default, also when the box is closed) and
// "Don't ask again", which stops it this time and turns the question off for good (ASKSTOP=0).
#pragma once

#include "gui/shell/app_state.h"

#include <QDialog>

namespace calvetta::gui {

class StopQuestion : public QDialog
{
    Q_OBJECT

public:
    StopQuestion(AppState& state, QWidget* parent);

    // Whether the administrator wants the service stopped.
    static bool Ask(AppState& state, QWidget* parent);

private:
    AppState& m_state;
};

// ASKSTOP of the per-machine settings file: whether the stop command asks first.
bool StopNeedsQuestion(const AppState& state);

} // namespace calvetta::gui
