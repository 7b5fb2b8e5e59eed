// The offer made once a regular list is created (WhatsNext): add its first members by hand, import
// them, or read how a web form lets visitors subscribe. "Don't show this again" turns the offer off
// for good; closing the dialog just declines it.
#pragma once

#include "wizard/pages/wizard_run.h"
#include "wizard/whats_next.h"

#include <QDialog>

namespace calvetta::wizard {

class WhatsNext final : public QDialog
{
    Q_OBJECT

public:
    WhatsNext(WizardRun& run, QWidget* parent = nullptr);

    // What the user chose; NextStep::None after Close and after "Don't show this again".
    NextStep choice() const { return m_choice; }

private:
    void Choose(NextStep step);
    void HideForGood();

    WizardRun& m_run;
    NextStep m_choice = NextStep::None;
};

} // namespace calvetta::wizard
