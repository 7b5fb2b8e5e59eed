// The setup's test world. The service program is the one of the build's program folder, started detached
// by the setup as it is on a machine without systemd.
#include "gui/setup/setup_world.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/service_manager/systemd_unit.h"
#include "support/child_process.h"

#include <chrono>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace calvetta::testing {

EnvironmentVariable::EnvironmentVariable(const char* name, const QString& value) : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_saved = qgetenv(name);
    qputenv(name, QFile::encodeName(value));
}

EnvironmentVariable::~EnvironmentVariable()
{
    if (m_saved)
        qputenv(m_name, *m_saved);
    else
        qunsetenv(m_name);
}

WizardDriver::WizardDriver(std::deque<Pass> passes) : m_passes(std::move(passes))
{
    qApp->installEventFilter(this);
}

WizardDriver::~WizardDriver()
{
    qApp->removeEventFilter(this);
}

bool WizardDriver::eventFilter(QObject* watched, QEvent* event)
{
    auto* wizard = qobject_cast<QWizard*>(watched);
    if (wizard && event->type() == QEvent::Show) {
        ++shown;
        QTimer::singleShot(0, wizard, [this, wizard] {
            if (m_passes.empty()) {
                wizard->reject();
                return;
            }
            const Pass pass = std::move(m_passes.front());
            m_passes.pop_front();
            pass(*wizard);
            // A pass that stopped half-way (a failed assertion) leaves the wizard open.
            if (wizard->isVisible())
                wizard->reject();
        });
    }
    return false;
}

SetupWorld::SetupWorld(Language language)
    : m_documents("CALVETTA_DOCUMENTS", m_folder.Path(QStringLiteral("documents"))),
      m_units(service::kUnitFolderVariable, m_folder.Path(QStringLiteral("units"))),
      m_polkit("CALVETTA_POLKIT_FOLDER", m_folder.Path(QStringLiteral("polkit"))),
      m_startFolder(QDir::currentPath())
{
    storage::ProgramSettings settings(LocalSettingsPath());
    settings.programFolder = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/");
    settings.LoadConfig();
    settings.language =
        language == Language::English ? QStringLiteral("english.txt") : QStringLiteral("deutsch.txt");
    m_texts.Load(settings.programFolder + settings.language);
    state = std::make_unique<gui::AppState>(settings, m_texts, dialogs);
}

SetupWorld::~SetupWorld()
{
    // A service that the setup started detached may still be on its way to its lock, where Stop does not
    // find it: it would stay behind on a deleted folder. It is known by the documents folder it was given.
    StopService();
    EndProcessesOnFolder("CALVETTA_DOCUMENTS", Documents());
    state.reset();
    QDir::setCurrent(m_startFolder);
}

bool SetupWorld::RunSetup(std::deque<WizardDriver::Pass> passes)
{
    WizardDriver driver(std::move(passes));
    const bool configured = gui::RunCoreSetup(*state);
    wizardShown = driver.shown;
    return configured;
}

QString SetupWorld::Local(const char* key) const
{
    return Profile(LocalSettings()).ReadString(QStringLiteral("TAVO"), QLatin1String(key));
}

service::ServiceControl SetupWorld::Service() const
{
    return service::ServiceControl(LocalSettings(), QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavosvc"));
}

bool SetupWorld::StopService()
{
    auto control = Service();
    if (!control.Stop())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (control.RunningProcess() && waited.elapsed() < 20'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !control.RunningProcess();
}

} // namespace calvetta::testing
