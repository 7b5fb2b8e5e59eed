// The service's systemd unit: where it is written, whether a service manager runs to read it, the text that
// runs the service program, and systemctl for what the manager must be told.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::service {

inline const QString kUnitName = QStringLiteral("calvetta.service");

// The environment variable that names the folder for the unit, in place of systemd's own: for packaging
// and for trying an installation without touching the machine.
inline constexpr char kUnitFolderVariable[] = "CALVETTA_UNIT_FOLDER";

// A system unit is run by the machine's service manager, as root or a named account; a user unit by the
// installing user's own manager.
enum class UnitScope
{
    System,
    User,
};

QString UnitScopeName(UnitScope scope);
UnitScope UnitScopeNamed(const QString& name);

QString UnitFolder(UnitScope scope);

// Whether a service manager of that scope runs, as systemd itself tells: its runtime folders exist.
bool SystemdRuns(UnitScope scope);

// Runs systemctl for the scope; the reason when it failed.
std::optional<QString> Systemctl(UnitScope scope, QStringList arguments);

struct UnitContents
{
    UnitScope scope = UnitScope::User;
    QString program;
    QString account; // empty: the manager's own
    QString documentsFolder;
};

// Why a unit cannot name these paths; empty when it can.
QString UnitProblem(const UnitContents& contents);

QString UnitText(const UnitContents& contents);

// The program, account and documents folder of a unit that UnitText wrote, read back from its text; nullopt
// when the text names no program or no documents folder. The scope is the one given.
std::optional<UnitContents> ParseUnit(const QString& text, UnitScope scope);

} // namespace calvetta::service
