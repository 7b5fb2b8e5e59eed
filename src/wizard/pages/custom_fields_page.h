// The custom-fields page of a regular list (Wizard40): the names of the values that each member holds
// besides the address. "EMAIL" comes first and stays; at most fifteen fields follow it. Next hands the
// fields to the draft that the summary writes.
#pragma once

#include "wizard/pages/new_list_sheet.h"

class QLineEdit;
class QListWidget;

namespace calvetta::wizard {

class Wizard40 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard40(WizardRun& run, NewListData& data);

    void Activate() override;
    bool validatePage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddTyped();
    void RemoveSelected();
    void MoveSelected(int (CustomFieldList::*move)(int));
    void ShowFields(int selected);
    int Selected() const;

    NewListData& m_data;
    QLineEdit* m_fieldEdit;
    QListWidget* m_fieldList;
};

} // namespace calvetta::wizard
