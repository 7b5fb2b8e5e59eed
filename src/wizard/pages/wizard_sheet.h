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
    WizardRun& m_run;

private:
    void StopWorkers();
};

} // namespace calvetta::wizard
