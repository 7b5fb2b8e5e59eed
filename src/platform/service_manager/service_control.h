// Installing, removing, starting and stopping the service. The running service holds a lock file with its
// process id in its data folder: that is its state. Installing records the start type and the account in
// the per-machine settings file and writes a systemd unit for them, a user unit for the installing account
// or a system unit for root or a named account, and enables it where systemd runs and the service is to
// start with the machine. Starting goes through that unit where systemd runs, else it starts the program
// detached. The stop control is SIGUSR1.
#pragma once

#include "platform/service_manager/account_access.h"
#include "platform/service_manager/systemd_unit.h"

#include <optional>

#include <QString>

namespace calvetta::service {

enum class StartType
{
    OnDemand,  // started by the main program or by "-start"
    Automatic, // started with the machine
};

// Where a failed step of installing or removing stands, for the texts that the switches print.
enum class ControlStep
{
    Done,
    ServiceManager, // the unit's folder or the service manager could not be reached
    Service,        // the service could not be created, found or deleted
};

struct ControlResult
{
    ControlStep step = ControlStep::Done;
    QString reason;        // why, when not done
    AccessProblem refusal; // when the account named cannot run the service

    bool ok() const { return step == ControlStep::Done; }
};

class ServiceControl
{
public:
    // `localSettingsPath` names the data folder and keeps the record of the installation; `program` is the
    // service program that the unit and a detached start run.
    ServiceControl(QString localSettingsPath, QString program);

    bool IsInstalled() const;
    // The scope of the installed unit; nullopt when none is installed.
    std::optional<UnitScope> InstalledScope() const;

    // Whether starting and stopping the installed service need root here: a system unit, or a service that
    // runs as another account.
    bool NeedsAdministrator() const;

    // An empty account is the installing one's own: a user unit, or a system unit for root. A named account
    // gets a system unit that runs as that account, which only root may install; the account must exist and
    // be able to reach the data folder and the per-machine settings file. The password of an account is
    // never asked for or stored: systemd needs none.
    ControlResult Install(StartType startType, const QString& account, const QString& dataFolder);

    // Why the named account could not run this control's program on the data folder with the per-machine
    // settings: the checks that Install makes for it, which the caller makes itself when root installs.
    // None when it can.
    AccessProblem AccountRefusal(const QString& account, const QString& dataFolder) const;
    // The same in English; empty when it can.
    QString AccountProblem(const QString& account, const QString& dataFolder) const;

    // Records an installation in the per-machine settings, as Install does after placing the unit; the
    // caller records one that root placed for it. False when it cannot be written.
    bool Record(StartType startType, const QString& account, UnitScope scope) const;

    // Drops the record alone, when root has removed the unit it names.
    bool Forget() const;

    // Disables and deletes the unit and the record. The unit deleted is always the one that installing
    // places for the recorded scope, never a path named in the record. The service is to be stopped first.
    ControlResult Remove();

    // Nothing happens when the service is not installed or already runs; failures are silent.
    void Start();

    // Sends the stop control to the running service. False when none runs or it cannot be signalled.
    bool Stop();

    // The process id of the service running on the data folder, if one runs on this machine: the process
    // that the lock file names, when it runs this control's program (its canonical path); where the
    // process's program cannot be read, as another account's when not root, when its name is the one the
    // lock file gives.
    std::optional<qint64> RunningProcess() const;

private:
    bool RunsThisProgram(qint64 process, const QString& application) const;
    struct InstalledRecord;
    std::optional<InstalledRecord> ReadRecord() const;
    QString DataFolder() const;

    QString m_localSettingsPath;
    QString m_program;
};

// Writes the unit for the contents in the folder of its scope, tells the service manager of it where one
// runs, and enables it there for an automatic start.
ControlResult PlaceUnit(const UnitContents& contents, StartType startType);

inline const QString kServiceMissing =
    QStringLiteral("The specified service does not exist as an installed service.");

// The text of an error number, as the service's messages have always shown one: text, then its code.
QString ServiceErrorText(int error);

} // namespace calvetta::service
