// Deleting a list with everything that belongs to it: its member table and row, its keys in the shared
// settings file, its response messages and, when asked, its client accounts and statistics. Its task
// rows, spool files, synchronisation logs and mailing files stay, so that its reports stay readable.
#pragma once

#include "platform/database/connection.h"
#include "storage/list_record.h"

#include <QStringList>

namespace calvetta::gui {

// What the delete page shows and the deletion needs, copied out of the list record.
struct ListToDelete
{
    QString name, listId, memberTable, address, description;
    int kind = 0; // 0 regular, 1 linked
    int members = 0;

    static ListToDelete Of(const storage::CListRecord& record);
};

struct DeletionChoices
{
    bool clients = true;
    bool statistics = true;
};

struct DeletionOutcome
{
    enum class Result
    {
        Deleted,
        ClientsUnreadable, // the list is gone, its client accounts and statistics are not
        StatsUnreadable,   // the list and its clients are gone, its statistics are not
    };
    Result result = Result::Deleted;
    QStringList filesLeft;     // response messages that could not be removed
    bool settingsLeft = false; // the list's keys are still in the shared settings file
};

// Deletes the list. The member table and the list's row go in one transaction, so a database that
// refuses leaves the list whole: that throws db::DatabaseError, before any file or key is touched.
DeletionOutcome DeleteList(db::Connection& database, const QString& dataFolder,
                           const QString& sharedSettingsPath, const ListToDelete& list,
                           const DeletionChoices& choices);

} // namespace calvetta::gui
