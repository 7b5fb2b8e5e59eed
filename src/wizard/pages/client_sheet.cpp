#include "wizard/pages/client_sheet.h"

#include "wizard/pages/client_list_page.h"
#include "wizard/pages/client_options_page.h"
#include "wizard/pages/client_passwords_page.h"

namespace calvetta::wizard {

ClientSheet::ClientSheet(WizardRun& run, QWidget* parent)
    : WizardSheet(run, Text::ClientSheetTitle, "clientSheet", parent)
{
    const SubjectPasswords passwords = DefaultSubjectPasswords();
    m_draft.sendPassword = passwords.send;
    m_draft.testPassword = passwords.test;
    // The list and the client, the subject passwords, the account's options.
    AddPage(ClientListPage, new UserAdd1(run, m_draft));
    AddPage(ClientPasswordsPage, new UserAdd2(run, m_draft));
    AddPage(ClientOptionsPage, new UserAdd3(run, m_draft));
}

} // namespace calvetta::wizard
