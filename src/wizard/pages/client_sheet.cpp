#include "wizard/pages/client_sheet.h"

namespace calvetta::wizard {

ClientSheet::ClientSheet(WizardRun& run, QWidget* parent)
    : WizardSheet(run, Text::ClientSheetTitle, "clientSheet", parent)
{
    const SubjectPasswords passwords = DefaultSubjectPasswords();
    m_draft.sendPassword = passwords.send;
    m_draft.testPassword = passwords.test;
    // The list and the client, the subject passwords, the account's options.
}

} // namespace calvetta::wizard
