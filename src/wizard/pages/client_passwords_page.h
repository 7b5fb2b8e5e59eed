// The second page of the client sheet (UserAdd2): the two passwords that the client puts in a subject
// line, one for a mailing to the whole list and one for a test copy. The sheet proposes both; the user
// may change them.
#pragma once

#include "wizard/pages/client_sheet.h"

class QLineEdit;

namespace calvetta::wizard {

class UserAdd2 final : public WizardPage
{
    Q_OBJECT

public:
    UserAdd2(WizardRun& run, ClientDraft& draft);

    void Activate() override;

private:
    ClientDraft& m_draft;
    QLineEdit* m_sendEdit;
    QLineEdit* m_testEdit;
};

} // namespace calvetta::wizard
