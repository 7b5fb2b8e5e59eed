// The last page of the client sheet (UserAdd3): whether the account may post at once, and whether the
// client is sent a confirmation of each mailing and a report when it ends. Finish adds the account; a
// database that does not open or a refused row is shown with its reason and the sheet stays open.
#pragma once

#include "wizard/pages/client_sheet.h"
#include "wizard/pages/page_worker.h"

#include <vector>

class QCheckBox;
class QLabel;

namespace calvetta::wizard {

class UserAdd3 final : public WizardPage
{
    Q_OBJECT

public:
    UserAdd3(WizardRun& run, ClientDraft& draft);

    void Activate() override;
    bool validatePage() override;

private:
    ClientDraft& m_draft;
    std::vector<QCheckBox*> m_checks; // in the order of the options
    QLabel* m_status;
    CreatingFinish m_finish;
};

} // namespace calvetta::wizard
