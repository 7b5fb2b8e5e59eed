#include "wizard/pages/wizard_sheet.h"

#include "widgets/desktop_open.h"

#include <QIcon>

namespace calvetta::wizard {

void WizardRun::OpenHelp(QWidget* owner, const QString& address) const
{
    if (!widgets::OpenWithDesktop(address, programFolder))
        dialogs.ShowError(owner, T(Text::HelpNotOpenedCaption), texts.Format(Text::HelpNotOpened, {address}));
}

WizardSheet::WizardSheet(WizardRun& run, Text title, const char* objectName, QWidget* parent)
    : QWizard(parent), m_run(run)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(run.T(title));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("mail-send")));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setPixmap(QWizard::LogoPixmap, QIcon::fromTheme(QStringLiteral("mail-send")).pixmap(48, 48));
    setMinimumSize(700, 540);

    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        WizardPage* shown = Page(id);
        setOption(QWizard::HaveHelpButton, shown && shown->HasHelp());
        // A help button made just now carries the toolkit's caption; the page's own is put on again.
        if (shown && shown->HasHelp())
            shown->setButtonText(QWizard::HelpButton, shown->buttonText(QWizard::HelpButton));
        if (shown)
            shown->Activate();
    });
    connect(this, &QWizard::helpRequested, this, [this] {
        if (WizardPage* shown = Page(currentId()))
            shown->OpenHelp();
    });
}

void WizardSheet::AddPage(int id, WizardPage* page)
{
    setPage(id, page);
}

WizardPage* WizardSheet::Page(int id) const
{
    return qobject_cast<WizardPage*>(page(id));
}

void WizardSheet::done(int result)
{
    // A Finish is the last page's to refuse, before anything is hidden or stopped: a refused one keeps
    // the sheet open with its entries. The toolkit would ask the page a second time, so an accepted
    // Finish ends the dialog directly.
    if (result != Rejected) {
        if (!validateCurrentPage())
            return;
        hide();
        StopWorkers();
        QDialog::done(result);
        return;
    }
    if (const WizardPage* shown = Page(currentId()); shown && !shown->MayCancel())
        return;
    hide();
    StopWorkers();
    QWizard::done(result);
}

void WizardSheet::StopWorkers()
{
    for (const int id : pageIds())
        if (WizardPage* each = Page(id))
            each->Task().Stop();
}

} // namespace calvetta::wizard
