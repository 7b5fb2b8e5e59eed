// The first-run setup wizard: setup kind, data folder, database, service start and service account, in
// that order. Express setup finishes on the first page; the other pages keep whatever the core setup
// put into the choices. The pages write their choices as they are made and change nothing else, except
// that the database page tries a custom connect string before it lets the administrator go on.
#pragma once

#include "gui/setup/setup_choices.h"
#include "gui/shell/app_state.h"

#include <QWizard>

namespace calvetta::gui::setup {

class SetupWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId
    {
        KindPage,
        DataFolderPage,
        DatabasePage,
        ServiceStartPage,
        AccountPage,
    };

    // The choices outlive the wizard's window, so that a wizard shown again after a failed pass shows
    // what was entered last.
    SetupWizard(AppState& state, SetupChoices& choices, QWidget* parent = nullptr);
};

} // namespace calvetta::gui::setup
