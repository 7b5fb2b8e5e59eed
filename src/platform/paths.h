// Where things live on this machine: the documents folder that holds the per-machine settings,
// the program folder, and the path helpers that the stored formats need.
#pragma once

#include <QString>

namespace calvetta {

// The folder shared by every program of this user: $CALVETTA_DOCUMENTS when set, else $XDG_DATA_HOME,
// else ~/.local/share, with a trailing slash. It is created (private to its owner) when missing.
QString DocumentsFolder();

// The per-machine settings file: DocumentsFolder() + "Brenik Calvetta/local9.brenik".
QString LocalSettingsPath();

// The folder of the running executable, with a trailing slash.
QString ProgramFolder();

// The path with exactly one trailing slash, or empty when it is empty.
QString WithTrailingSlash(const QString& path);

// The path of the entry of `folder` whose name equals `name` without regard to case, preferring an exact
// match; empty when there is none. Shipped files have lower-case names, but a user may rename them.
QString FindFileIgnoringCase(const QString& folder, const QString& name);

// Creates the folder and its missing parents with mode 0700. True when it exists afterwards.
bool MakePrivateFolder(const QString& path);

} // namespace calvetta
