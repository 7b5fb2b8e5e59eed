// Removing and installing the service for the setup, and the polkit rule that lets every user of the
// machine start and stop a system unit. The steps that need root run in the setup's own helper program
// tavosvcsetup, through pkexec, which also starts and stops a service that the main program's account
// may not control; a user unit needs no administrator rights at all.
#pragma once

#include "platform/service_manager/service_control.h"

#include <QString>
#include <QStringList>

namespace calvetta::gui::setup {

struct ServicePlan
{
    bool install = true; // false: only remove what is installed (client mode, or no account chosen)
    service::StartType startType = service::StartType::Automatic;
    QString account; // empty: the installing account's own
};

// The program that does the steps needing root, in the program folder.
inline constexpr char kHelperProgram[] = "tavosvcsetup";

// The words of the helper's command line, the same on both sides of pkexec.
namespace HelperWord {
inline const QString Install = QStringLiteral("install");
inline const QString Remove = QStringLiteral("remove");
inline const QString Start = QStringLiteral("start");
inline const QString Stop = QStringLiteral("stop");
inline const QString Automatic = QStringLiteral("auto");
inline const QString OnDemand = QStringLiteral("demand");
} // namespace HelperWord

// The environment variable that names the folder for the polkit rule, in place of /etc/polkit-1/rules.d:
// for packaging and for trying an installation without touching the machine.
inline constexpr char kPolkitFolderVariable[] = "CALVETTA_POLKIT_FOLDER";
QString PolkitRulePath();
QString PolkitRuleText();

// The name of the account that runs this program.
QString RunningAccount();

// Whether the account is another one than the running program's: only root installs for it.
bool IsOtherAccount(const QString& account);

// Whether the plan needs root here: a named account other than the running one, or an installed system
// unit that has to go first. Always false for root.
bool NeedsRoot(const service::ServiceControl& control, const ServicePlan& plan);

// Stops the service of the data folder that the per-machine settings name, waits for its end, and
// removes its unit and record, and for a system unit its polkit rule. Nothing installed is no failure.
void RemoveService(service::ServiceControl& control);

// Removes what is installed, then installs by the plan; a system unit gets the polkit rule.
service::ControlResult ReplaceService(service::ServiceControl& control, const ServicePlan& plan,
                                      const QString& dataFolder);

// Writes the polkit rule for a system unit; empty when done, else why not.
QString WritePolkitRule();

// The documents folder as the helper takes it: where it lies, without a trailing slash, so that a
// documents folder reached through a link is named by the path that the helper checks.
QString HelperDocumentsFolder();

// The helper's command line: "install auto|demand <account> <documents folder>" or
// "remove <documents folder>".
QStringList HelperArguments(const ServicePlan& plan, const QString& documentsFolder);

// The helper's command line that starts or stops the system unit of the documents folder:
// "start <documents folder>" or "stop <documents folder>". A stop succeeds only when the stop
// reached the running service.
enum class ServiceVerb
{
    Start,
    Stop,
};
QStringList ControlArguments(ServiceVerb verb, const QString& documentsFolder);

enum class Elevation
{
    Done,
    NoPkexec, // pkexec is not installed
    Refused,  // the administrator's rights were not given
    Failed,   // the helper is missing, or ran and could not do it: `reason` says why
};
struct ElevatedResult
{
    Elevation outcome = Elevation::Done;
    QString reason;
};

// Runs the helper through pkexec and waits for it. A helper that is missing or cannot be run is not
// handed to pkexec, which would answer for it as for rights that were not given.
ElevatedResult RunElevated(const QString& helper, const QStringList& arguments);

} // namespace calvetta::gui::setup
