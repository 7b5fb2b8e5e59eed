// The choice between a regular list, whose members Calvetta keeps in a table of its own, and a linked
// list, whose members are the rows of a table in another database. Next leads to the custom fields of
// a regular list or to the data source of a linked one; Back from either returns here.
#pragma once

#include "wizard/pages/new_list_sheet.h"

class QRadioButton;

namespace calvetta::wizard {

class Wizard4 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard4(WizardRun& run, NewListData& data);

    void Activate() override;
    int nextId() const override;

private:
    NewListData& m_data;
    QRadioButton* m_regular;
    QRadioButton* m_linked;
};

} // namespace calvetta::wizard
