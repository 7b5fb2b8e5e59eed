// The table of a linked list's members: the source's tables, read afresh each time the page is shown,
// and the columns of the chosen one with the first row's values, so that the user sees which table
// holds the members. The choice is forgotten when the page is shown again.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/wizard_page.h"

class QLabel;
class QListWidget;
class QTreeWidget;

namespace calvetta::wizard {

class Wizard7 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard7(WizardRun& run, NewListData& data);

    void Activate() override;
    bool validatePage() override;

private:
    void ListTables();
    void ReadColumns();
    void ShowFailure(const QString& error);

    NewListData& m_data;
    QListWidget* m_tables;
    QTreeWidget* m_columns;
    QLabel* m_status;
};

} // namespace calvetta::wizard
