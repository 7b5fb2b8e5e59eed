// A machine on which nothing is set up yet, for the tests of the first-run setup: an empty documents
// folder, the unit and polkit folders redirected into the test's own folder, the program's state as
// start-up builds it, and a driver that clicks through the setup wizard each time it is shown.
#pragma once

#include "gui/gui_world.h"
#include "gui/setup/core_setup.h"
#include "platform/service_manager/service_control.h"
#include "support/wizard_clicks.h"

#include <deque>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QWizard>

namespace calvetta::testing {

// Sets an environment variable for the life of the guard.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, const QString& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

// Drives the wizard: each time it is shown, the next pass is run on it. A wizard shown when no pass is
// left is cancelled, so a setup that keeps coming back fails the test instead of hanging it.
class WizardDriver : public QObject
{
public:
    using Pass = std::function<void(QWizard&)>;
    explicit WizardDriver(std::deque<Pass> passes);
    ~WizardDriver() override;

    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::deque<Pass> m_passes;
};

class SetupWorld
{
public:
    explicit SetupWorld(Language language = Language::English);
    ~SetupWorld();

    // Runs the core setup with the wizard driven by the passes.
    bool RunSetup(std::deque<WizardDriver::Pass> passes);

    QString Documents(const QString& name = {}) const
    {
        return m_folder.Path(QStringLiteral("documents/")) + name;
    }
    QString DefaultDataFolder() const { return Documents(QStringLiteral("Brenik Calvetta/data/")); }
    QString LocalSettings() const { return Documents(QStringLiteral("Brenik Calvetta/local9.brenik")); }
    QString UnitFile() const { return m_folder.Path(QStringLiteral("units/calvetta.service")); }
    QString PolkitRule() const { return m_folder.Path(QStringLiteral("polkit/50-calvetta.rules")); }
    QString Local(const char* key) const;
    service::ServiceControl Service() const;
    // Stops the service that the setup started and waits until it has let go of its lock.
    bool StopService();

    RecordingDialogs dialogs;
    std::unique_ptr<gui::AppState> state;
    int wizardShown = 0;

private:
    TempFolder m_folder;
    EnvironmentVariable m_documents;
    EnvironmentVariable m_units;
    EnvironmentVariable m_polkit;
    storage::LanguageTexts m_texts;
    QString m_startFolder;
};

} // namespace calvetta::testing
