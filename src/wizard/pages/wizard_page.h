// The base of every page of both sheets: its heading, its help button, the call that lets it show its
// values each time it appears (also after Back), the button rule that decides whether Next or Finish
// is on, and the busy state of a page whose worker runs.
//
// Navigation follows the toolkit's wizard: Next goes to nextId() (a page that jumps overrides it), a
// refused Next is a validatePage() that returns false, and Back returns to the page the user came from,
// which is the page before or the page that was jumped from.
#pragma once

#include "wizard/pages/background_task.h"
#include "wizard/pages/wizard_run.h"

#include <optional>

#include <QWizardPage>

class QVBoxLayout;

namespace calvetta::wizard {

class WizardPage : public QWizardPage
{
    Q_OBJECT

public:
    WizardPage(WizardRun& run, const char* objectName, Text heading);

    // Called each time the page becomes the current one, before it is shown.
    virtual void Activate() {}
    // The button rule: whether Next (or Finish) is on. Re-evaluated on UpdateButtons().
    virtual bool Complete() const { return true; }

    bool isComplete() const final { return !m_busy && Complete(); }
    // Asks the sheet to apply the button rule again; call it after every change that the rule reads.
    void UpdateButtons();

    // The page's help button: its caption and the address it opens. Pages without one have none.
    void SetHelp(Text caption, Text address);
    bool HasHelp() const { return m_helpAddress.has_value(); }
    void OpenHelp();

    // While a worker runs: the page's controls, Back and Next (or Finish) are off; Cancel stays on.
    void SetBusy(bool busy);
    bool Busy() const { return m_busy; }
    // While a Finish writes the new list or account, Cancel and the window's close are off too: the
    // writing cannot be taken back, and the user is to hear how it ended.
    void HoldCancel(bool hold);
    bool MayCancel() const { return !m_cancelHeld; }
    // The page's one worker; the sheet stops it when it closes.
    BackgroundTask& Task() { return m_task; }
    // Tells the user that the worker could not be started (the machine gave no thread).
    void TellNoWorker(const QString& caption);
    // Closes the sheet as Finish does, which asks validatePage of the page once more.
    void CloseSheet();

protected:
    const QString& T(Text text) const { return m_run.texts[text]; }
    const QString& T(storage::Text text) const { return m_run.texts[text]; }
    // The page's content, below its heading.
    QVBoxLayout* Body() const { return m_body; }

    WizardRun& m_run;

private:
    QVBoxLayout* m_body;
    std::optional<Text> m_helpAddress;
    BackgroundTask m_task;
    bool m_busy = false;
    bool m_cancelHeld = false;
};

} // namespace calvetta::wizard
