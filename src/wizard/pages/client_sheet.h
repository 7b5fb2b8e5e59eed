// The client sheet of "-ADDUSER": the list and the client's name and address, the two subject
// passwords, the account's options; Finish adds the client's row and asks the main program to refresh.
#pragma once

#include "wizard/client_account.h"
#include "wizard/pages/wizard_sheet.h"

namespace calvetta::wizard {

enum ClientPage : int
{
    ClientListPage = 0,
    ClientPasswordsPage = 1,
    ClientOptionsPage = 2, // Finish adds the account
};

class ClientSheet final : public WizardSheet
{
    Q_OBJECT

public:
    explicit ClientSheet(WizardRun& run, QWidget* parent = nullptr);
    ~ClientSheet() override { StopWorkers(); }

    // The default passwords are made once, with the sheet; going back and forth keeps them and edits.
    ClientDraft& draft() { return m_draft; }

private:
    ClientDraft m_draft;
};

} // namespace calvetta::wizard
