// The first page of the client sheet (UserAdd1): the list the client may post to, the client's name,
// the address the client sends from and a description. The lists are read afresh each time the page is
// shown, and the chosen one is chosen again by its whole name. When the database does not open the
// user is told, the page says so, and Try again reads the lists once the link works.
#pragma once

#include "wizard/pages/client_sheet.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace calvetta::wizard {

class UserAdd1 final : public WizardPage
{
    Q_OBJECT

public:
    UserAdd1(WizardRun& run, ClientDraft& draft);

    void Activate() override;
    bool Complete() const override;

private:
    void LoadLists();
    void ShowLists(std::vector<ListChoice> choices);
    void ChooseList(int index);
    void ShowNotRead(const CreationOutcome& outcome);

    ClientDraft& m_draft;
    std::vector<ListChoice> m_choices;
    QComboBox* m_listCombo;
    QLineEdit* m_nameEdit;
    QLineEdit* m_emailEdit;
    QLineEdit* m_descriptionEdit;
    QLabel* m_status;
    QPushButton* m_retry;
};

} // namespace calvetta::wizard
