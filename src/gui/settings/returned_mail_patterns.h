// The dialog of the twenty sender and twenty subject patterns by which the service's keyword detector
// recognises returned mail. It works on the program's settings and stores nothing itself: its caller
// stores them.
#pragma once

#include "storage/program_settings.h"

#include <array>

#include <QDialog>

class QLineEdit;

namespace calvetta::gui {

class AppState;

class CustomizeDetection : public QDialog
{
    Q_OBJECT

public:
    CustomizeDetection(AppState& state, QWidget* parent);

    // OK: the forty fields, upper case as shown, into the settings.
    void accept() override;

private:
    AppState& m_state;
    std::array<QLineEdit*, storage::kReturnedPatternCount> m_senders{}, m_subjects{};
};

} // namespace calvetta::gui
