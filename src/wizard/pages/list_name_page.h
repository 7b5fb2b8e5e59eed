// The first page of the new-list sheet: the list's name and its description, which the summary pages
// show and the list row takes. Next is on as soon as the name holds a character; blanks count.
#pragma once

#include "wizard/pages/new_list_sheet.h"

class QLineEdit;

namespace calvetta::wizard {

class Wizard1 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard1(WizardRun& run, NewListData& data);

    void Activate() override;
    bool Complete() const override;

private:
    NewListData& m_data;
    QLineEdit* m_name;
    QLineEdit* m_description;
};

} // namespace calvetta::wizard
