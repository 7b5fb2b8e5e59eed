// The last page of a linked list: its name and description, its data source and table, and Finish,
// which creates the list on the page's worker. A refusal is shown with its reason and the sheet stays
// open with every entry, so the user can mend the cause and finish again.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/page_worker.h"
#include "wizard/pages/wizard_page.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace calvetta::wizard {

class Wizard11 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard11(WizardRun& run, NewListData& data);

    void Activate() override;
    bool validatePage() override;

private:
    NewListData& m_data;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QPlainTextEdit* m_source;
    QLineEdit* m_table;
    QLabel* m_status;
    CreatingFinish m_finish;
};

} // namespace calvetta::wizard
