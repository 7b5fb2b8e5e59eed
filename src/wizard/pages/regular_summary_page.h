// The summary of a regular list (Wizard5): what the earlier pages gathered, read-only, and Finish,
// which creates the list's row and member table together. A refusal is shown with its reason and the
// sheet stays open with every entry; once the list exists, the sheet hides, the follow-up offer is made
// while the user has not turned it off, and the sheet closes.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/page_worker.h"
#include "wizard/whats_next.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace calvetta::wizard {

class Wizard5 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard5(WizardRun& run, NewListData& data);

    void Activate() override;
    bool validatePage() override;
    // The regular path ends here, though the linked list's pages follow in the page table.
    int nextId() const override { return -1; }

    // Starts the program of the step the user chose; replaced by a test that watches the choice.
    std::function<bool(const ProgramStart&)> startProgram = StartNextStep;

private:
    void Created(const CreationOutcome& outcome);
    void OfferNextStep();

    NewListData& m_data;
    std::vector<QLineEdit*> m_values; // in the order of the summary table
    QLabel* m_status;
    CreatingFinish m_finish;
};

// The summary's name for an SMTP mode.
QString AuthenticationName(storage::SmtpMode mode, const storage::LanguageTexts& texts);

} // namespace calvetta::wizard
