// The frame of both sheets: a modal wizard in the program's language, with its window title the
// sheet's title text, each page's help button, and Cancel on every page. Closing it in any way first
// hides it, then stops the pages' workers, so that a detection or a probe never holds the window up.
#pragma once

#include "wizard/pages/wizard_page.h"

#include <QWizard>

namespace calvetta::wizard {

class WizardSheet : public QWizard
{
    Q_OBJECT

public:
    WizardSheet(WizardRun& run, Text title, const char* objectName, QWidget* parent = nullptr);

    // Adds a page under its index in the sheet's page table.
    void AddPage(int id, WizardPage* page);
    WizardPage* Page(int id) const;

    void done(int result) override;

protected:
    // Every sheet calls this in its destructor too: the pages outlive the sheet's own data, which their
    // workers may still be reading when the sheet goes without being closed.
    void StopWorkers();

    WizardRun& m_run;
};

} // namespace calvetta::wizard
