// The list's address and the sender name of its messages. With detection on, Next stays on the page
// while a worker guesses the provider's servers from the address (a table of well-known providers,
// else name look-ups under the address's domain) and writes them into the sheet's servers; the result
// is shown in a small box, and the sheet then goes on to the incoming server. A webmail address is
// refused there: the servers are emptied and the page stays, for another address.
#pragma once

#include "wizard/pages/detection_result_dialog.h"
#include "wizard/pages/new_list_sheet.h"

#include <functional>
#include <optional>

#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace calvetta::wizard {

class Wizard2 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard2(WizardRun& run, NewListData& data);
    ~Wizard2() override;

    void Activate() override;
    bool Complete() const override;
    bool validatePage() override;

    // Shows the result box; it runs it modally. A test puts its own in to read the box and close it.
    std::function<void(InfoAutodetect&)> showResult;

private:
    // False when no worker could be had; the page then goes on as without detection.
    bool StartDetection();
    void StepProgress();
    void DetectionEnded(const std::optional<DetectedServers>& detected);
    void ShowProgress(bool running);

    NewListData& m_data;
    QLineEdit* m_address;
    QLineEdit* m_friendlyName;
    QCheckBox* m_autodetect;
    QProgressBar* m_progress;
    QLabel* m_running;
    QTimer m_progressTimer;
    // Made at the first detection, from the sheet's resolver, and kept: the probe names are asked once
    // for the life of the page.
    std::optional<ProviderDetector> m_detector;
    bool m_detectionShown = false; // the result was shown: the next Next leaves the page
};

} // namespace calvetta::wizard
