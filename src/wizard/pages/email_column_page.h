// The column of a linked list's members' addresses: the chosen table's columns with the first row's
// values; the user marks one and makes it the e-mail column, which the list shows as "[Email]". The
// choice is asked for again each time the page is shown.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/wizard_page.h"

class QLabel;
class QTreeWidget;

namespace calvetta::wizard {

class Wizard8 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard8(WizardRun& run, NewListData& data);

    void Activate() override;
    bool validatePage() override;

private:
    void UseAsEmail();

    NewListData& m_data;
    QTreeWidget* m_columns;
    QLabel* m_status;
};

} // namespace calvetta::wizard
