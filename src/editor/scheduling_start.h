// What the scheduling of a mailing needs before it shows, in the editor's send mode: the installation's
// data folder and database from the per-machine settings, the message copy that the editor saved for
// it, the message's list and that list's subset history.
#pragma once

#include "editor/subset_history.h"
#include "platform/database/connection.h"
#include "storage/list_record.h"
#include "storage/message_file.h"

#include <memory>
#include <variant>

#include <QString>

namespace calvetta::editor {

struct SchedulingStart
{
    QString dataFolder; // with a trailing slash
    std::unique_ptr<db::Connection> database;
    storage::CListRecord list;
    storage::CTmsgMessage message;
    SubsetHistory history; // empty when the file cannot be read; the hand-over then leaves it alone
};

enum class SchedulingRefusal
{
    NoDataFolder,      // the settings name no data folder, so none of the mailing's paths exist
    MessageUnreadable, // the message copy cannot be read
    ListMissing,       // the database does not open, or it holds no list of the message's id
};

// Reads the settings, opens the database, loads the message and finds its list: the list of exactly the
// message's list id (the last one loaded when several have it).
std::variant<SchedulingStart, SchedulingRefusal> StartScheduling(const QString& localSettingsPath,
                                                                 const QString& messagePath);

} // namespace calvetta::editor
