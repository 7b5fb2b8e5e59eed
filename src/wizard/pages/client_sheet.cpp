#include "wizard/pages/client_sheet.h"

namespace calvetta::wizard {

ClientSheet::ClientSheet(WizardRun& run, QWidget* parent)
    : WizardSheet(run, Text::ClientSheetTitle, "clientSheet", parent)
{
    const SubjectPasswords passwords = DefaultSubjectPasswords();
    m_draft.sendPassword = passwords.send;
    m_draft.testPassword = passwords.test;
    // The pages, in the order of the page table:
}

} // namespace calvetta::wizard
