// The one page of the delete-list wizard: what is about to go, two choices of what goes with it, and a
// box that must be ticked before Finish deletes anything.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/tabs/list_deletion.h"

#include <QWizard>
#include <QWizardPage>

class QCheckBox;

namespace calvetta::gui {

class DeleteList1 : public QWizardPage
{
    Q_OBJECT

public:
    DeleteList1(AppState& state, const ListToDelete& list, QWidget* parent = nullptr);

    DeletionChoices choices() const;
    bool confirmed() const;

    // Finish without the confirmation ticked tells the user and keeps the page open.
    bool validatePage() override;

private:
    AppState& m_state;
    QCheckBox* m_clients = nullptr;
    QCheckBox* m_statistics = nullptr;
    QCheckBox* m_confirm = nullptr;
};

// The sheet around the page, captioned with the product name and offering only Finish and Cancel.
class DeleteListWizard : public QWizard
{
    Q_OBJECT

public:
    DeleteListWizard(AppState& state, const ListToDelete& list, QWidget* parent = nullptr);
    DeleteList1& page() const { return *m_page; }

private:
    DeleteList1* m_page = nullptr;
};

} // namespace calvetta::gui
