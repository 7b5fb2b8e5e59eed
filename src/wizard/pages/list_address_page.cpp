#include "wizard/pages/list_address_page.h"

#include "wizard/pages/page_fields.h"

#include <memory>
#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWizard>

namespace calvetta::wizard {

namespace {

using namespace std::chrono_literals;

constexpr auto kProgressStep = 200ms;
constexpr int kProgressSteps = 25; // the bar starts again from nothing after these

// The caption of the one failure that no language text covers.
const QString kNoWorkerCaption = QStringLiteral("Test SMTP Login");

} // namespace

Wizard2::Wizard2(WizardRun& run, NewListData& data)
    : WizardPage(run, "listAddressPage", Text::AddressPageHeading),
      showResult([](InfoAutodetect& box) { box.exec(); }), m_data(data), m_address(new QLineEdit(this)),
      m_friendlyName(new QLineEdit(this)), m_autodetect(new QCheckBox(T(Text::AutodetectCheck), this)),
      m_progress(new QProgressBar(this)), m_running(PageText(this, T(Text::AutodetectRunning)))
{
    m_address->setObjectName(QStringLiteral("addressEdit"));
    m_friendlyName->setObjectName(QStringLiteral("friendlyNameEdit"));
    m_autodetect->setObjectName(QStringLiteral("autodetectCheck"));
    m_progress->setObjectName(QStringLiteral("detectionProgress"));
    m_running->setObjectName(QStringLiteral("detectionRunningLabel"));
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);

    QVBoxLayout* body = Body();
    body->addWidget(PageText(this, T(Text::AddressPageIntro)));
    body->addSpacing(SectionGap(this) / 2);
    AddField(body, T(Text::AddressLabel), m_address, T(Text::AddressHint));
    AddField(body, T(Text::FriendlyNameLabel), m_friendlyName, T(Text::FriendlyNameHint));
    body->addSpacing(SectionGap(this));
    body->addWidget(PageText(this, T(Text::AutodetectHint)));
    body->addWidget(m_autodetect);
    body->addWidget(m_running);
    body->addWidget(m_progress);
    body->addStretch();
    SetHelp(Text::AddressHelp, Text::AddressHelpAddress);

    // Both texts count only trimmed, and are kept so: the list row and the summaries take them as shown.
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_data.draft.address = text.trimmed();
        UpdateButtons();
    });
    connect(m_friendlyName, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_data.draft.friendlyName = text.trimmed();
        UpdateButtons();
    });
    connect(m_autodetect, &QCheckBox::toggled, this, [this](bool on) { m_data.autodetect = on; });

    m_progressTimer.setInterval(kProgressStep);
    connect(&m_progressTimer, &QTimer::timeout, this, &Wizard2::StepProgress);
}

Wizard2::~Wizard2()
{
    // The worker uses the detector, which goes before the base class would stop the worker.
    Task().Stop();
}

void Wizard2::Activate()
{
    m_detectionShown = false;
    ShowProgress(false);
    if (m_address->text().trimmed() != m_data.draft.address)
        m_address->setText(m_data.draft.address);
    if (m_friendlyName->text().trimmed() != m_data.draft.friendlyName)
        m_friendlyName->setText(m_data.draft.friendlyName);
    m_autodetect->setChecked(m_data.autodetect);
    UpdateButtons();
}

bool Wizard2::Complete() const
{
    return AddressPageComplete(m_data.draft.address, m_data.draft.friendlyName);
}

bool Wizard2::validatePage()
{
    if (std::exchange(m_detectionShown, false) || !m_data.autodetect)
        return true;
    if (!StartDetection()) {
        TellNoWorker(kNoWorkerCaption);
        return true;
    }
    return false;
}

bool Wizard2::StartDetection()
{
    if (!m_detector)
        m_detector.emplace(*m_data.resolver);
    // The work has its own copy of the address and its own slot for the result; only the detector,
    // which nothing else touches while the page is busy, is shared with the page.
    auto result = std::make_shared<std::optional<DetectedServers>>();
    const bool started =
        Task().Start([detector = &*m_detector, address = m_data.draft.address, result](
                         const std::atomic_bool& cancel) { *result = detector->Detect(address, cancel); },
                     [this, result] { DetectionEnded(*result); });
    if (!started)
        return false;
    SetBusy(true);
    ShowProgress(true);
    return true;
}

void Wizard2::StepProgress()
{
    m_progress->setValue(m_progress->value() >= kProgressSteps ? 0 : m_progress->value() + 1);
}

void Wizard2::DetectionEnded(const std::optional<DetectedServers>& detected)
{
    ShowProgress(false);
    SetBusy(false);
    if (!detected)
        return;
    ApplyDetection(*detected, m_data.servers);
    const DetectionSummary summary = SummariseDetection(*detected, m_data.servers, m_run.texts);
    InfoAutodetect box(m_run, summary.incoming, summary.outgoing, this);
    showResult(box);
    if (summary.staysOnPage)
        return;
    m_detectionShown = true;
    wizard()->next();
}

void Wizard2::ShowProgress(bool running)
{
    m_progress->setValue(0);
    m_progress->setVisible(running);
    m_running->setVisible(running);
    if (running)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
}

} // namespace calvetta::wizard
