// The data folder as the first-run setup makes it: its place, its folders, the shared settings file and
// the default messages copied from the program folder. Nothing that is there already is replaced.
#pragma once

#include <QString>

namespace calvetta::gui::setup {

// The folder that the setup offers: the current one when it is set, else "Brenik Calvetta/data/" in the
// documents folder.
QString DefaultDataFolder(const QString& current, const QString& documentsFolder);

// The folder as stored: trimmed, absolute ("~" and a relative name lie in the home folder), with one
// trailing slash; empty when nothing was entered.
QString NormalisedDataFolder(const QString& entered);

// Makes "Brenik Calvetta/" in the documents folder, the data folder and its subfolders (private to their
// owner), config9.brenik and the default messages of the program folder's default/. Failures are left
// for the steps that use the folder to find.
void PrepareDataFolder(const QString& documentsFolder, const QString& dataFolder,
                       const QString& programFolder);

// The subfolders of a data folder, in the order in which they are made.
inline constexpr const char* kDataSubfolders[] = {"response", "logs", "spool",   "send",    "misc",
                                                  "temp",     "msg",  "default", "archive", "sync"};

// The default messages and the report template that the data folder's default/ holds, under the
// lower-case names that every program looks for.
inline constexpr const char* kDefaultFiles[] = {"confirmation.msg9", "error.msg9",        "initclient.msg9",
                                                "remove.msg9",       "report.msg9",       "report9.html",
                                                "subscribe.msg9",    "subscribedopt.msg9"};

} // namespace calvetta::gui::setup
