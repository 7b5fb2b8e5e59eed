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

// The folder of the running executable, with a trailing slash. The sibling programs are there.
QString ProgramFolder();

// The folder of the files shipped with the programs of `programFolder` (english.txt, deutsch.txt, default/,
// templates/, manual/), with a trailing slash: the program folder itself where it holds english.txt, as the
// build tree does, else the installed folder ../../share/calvetta beside it where that holds english.txt,
// else the program folder. Relative, so that a copy unpacked anywhere finds its own files.
QString ShippedFilesFolder(const QString& programFolder);

// The path with exactly one trailing slash, or empty when it is empty.
QString WithTrailingSlash(const QString& path);

// The path of the entry of `folder` whose name equals `name` without regard to case, preferring an exact
// match; empty when there is none. Shipped files have lower-case names, but a user may rename them.
QString FindFileIgnoringCase(const QString& folder, const QString& name);

// Creates the folder and its missing parents with mode 0700. True when it exists afterwards.
bool MakePrivateFolder(const QString& path);

} // namespace calvetta
