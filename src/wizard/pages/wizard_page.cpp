#include "wizard/pages/wizard_page.h"

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QWizard>

namespace calvetta::wizard {

WizardPage::WizardPage(WizardRun& run, const char* objectName, Text heading)
    : m_run(run), m_body(new QVBoxLayout(this)), m_task(this)
{
    setObjectName(QLatin1String(objectName));
    setTitle(T(heading));
}

void WizardPage::SetHelp(Text caption, Text address)
{
    setButtonText(QWizard::HelpButton, T(caption));
    m_helpAddress = address;
}

void WizardPage::OpenHelp()
{
    if (m_helpAddress)
        m_run.OpenHelp(this, T(*m_helpAddress));
}

void WizardPage::SetBusy(bool busy)
{
    m_busy = busy;
    // Controls that the page itself turned off stay off when the page is enabled again.
    setEnabled(!busy);
    UpdateButtons();
}

void WizardPage::TellNoWorker(const QString& caption)
{
    m_run.dialogs.ShowError(this, caption, QStringLiteral("Process could not be started!"));
}

void WizardPage::HoldCancel(bool hold)
{
    m_cancelHeld = hold;
    if (wizard())
        wizard()->button(QWizard::CancelButton)->setEnabled(!hold);
}

void WizardPage::CloseSheet()
{
    wizard()->accept();
}

void WizardPage::UpdateButtons()
{
    Q_EMIT completeChanged();
    // The wizard turns Back on again whenever it applies the button rule, so it is turned off after.
    if (m_busy && wizard())
        wizard()->button(QWizard::BackButton)->setEnabled(false);
}

} // namespace calvetta::wizard
