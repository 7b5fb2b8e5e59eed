// The runs of the three programs, from the command line to the end of their window. quilbo and
// quilboext are one program: the list that owns the member table decides whether its members can be
// changed. Each returns the exit status: 0 once the window has closed, kStartRefused after the box
// that says why it could not open.
#pragma once

#include "members/member_pages.h"
#include "members/transfer_window.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"

#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::members {

// "-TAB<n> <member table>[***<condition>]", the switch in any letter case; a condition with blanks may
// come as further arguments.
struct ViewerRequest
{
    ViewerTab tab = ViewerTab::All;
    QString table;
    QString condition;
};
std::optional<ViewerRequest> ParseViewerArguments(const QStringList& arguments);

// "-IMPORT <LISTID>" or "-EXPORT <LISTID>", the switch in any letter case.
struct TransferRequest
{
    TransferDirection direction = TransferDirection::Import;
    QString listId;
};
std::optional<TransferRequest> ParseTransferArguments(const QStringList& arguments);

// `arguments` without the program's name; `programFolder` ending with "/" (empty: the executable's).
int RunViewerProgram(const QStringList& arguments, widgets::Dialogs& dialogs,
                     const QString& programFolder = {});
int RunTransferProgram(const QStringList& arguments, widgets::Dialogs& dialogs, widgets::FileDialogs& files,
                       const QString& programFolder = {});

} // namespace calvetta::members
