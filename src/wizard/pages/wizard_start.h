// The whole run of tavowiz: the per-machine settings, the language, the checks that the main program has
// set up a data folder and a database, then one sheet run modally: the client sheet when "-ADDUSER"
// appears anywhere on the command line, the new-list sheet otherwise. The program ends with the sheet.
#pragma once

#include "widgets/dialogs.h"
#include "widgets/language_start.h"

#include <QString>
#include <QStringList>

namespace calvetta::wizard {

using widgets::kStartRefused;

// The fixed texts of the start-up checks: no language is known to be usable when they are needed.
inline const QString kStartErrorCaption = QStringLiteral("Error");
inline const QString kDataFolderMissing = QStringLiteral("Datadir not defined!\nPlease start Calvetta...");
inline const QString kDatabaseLinkMissing =
    QStringLiteral("DBLINK/ODBC (Database) not defined.!\nPlease start Calvetta...");

// True when the command line asks for the client sheet: "-ADDUSER" in any letter case, anywhere.
bool WantsClientSheet(const QStringList& arguments);

// Runs the program: `arguments` is the command line with the program first; `programFolder`, ending
// with "/", holds the language files and the manual (empty: the running executable's folder). The
// exit code: 0 once the sheet has closed in any way, kStartRefused after the box that says why not.
// The application object must exist.
int RunWizardProgram(const QStringList& arguments, widgets::Dialogs& dialogs,
                     const QString& programFolder = {});

} // namespace calvetta::wizard
