// The further columns of a linked list, whose values personalise its messages: every column of the
// chosen table starts as available, and the four buttons move them to the chosen list and back. The
// selection starts anew each time the page is shown; Next lets at most fifteen through.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/wizard_page.h"

class QLabel;
class QListWidget;

namespace calvetta::wizard {

class Wizard10 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard10(WizardRun& run, NewListData& data);

    void Activate() override;
    bool validatePage() override;

private:
    void AddButton(QLayout* column, const char* caption, const char* objectName, void (Wizard10::*move)());
    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();
    void ShowChoice();

    NewListData& m_data;
    QListWidget* m_available;
    QListWidget* m_chosen;
    QLabel* m_status;
};

} // namespace calvetta::wizard
