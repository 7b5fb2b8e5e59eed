#include "gui/tabs/list_deletion.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/recordsets.h"

#include <QFile>

namespace calvetta::gui {

namespace {

// The sections of config9.brenik that may hold a key named by the list's LISTID.
constexpr const char* kListKeySections[] = {"ELISTS", "EXTSERVERPAUSE", "EXTSERVERMAXCON", "EXTSERVERPAUSE2",
                                            "EXTSERVERMAXCON2"};
// The list's own response messages; the settings write them with lower-case kind names.
constexpr const char* kResponseKinds[] = {"SUBSCRIBEDOPT", "SUBSCRIBE", "REMOVE", "ERROR"};

void DropTableAndRow(db::Connection& database, const ListToDelete& list)
{
    db::Transaction transaction(database, db::TransactionKind::Write);
    // A linked list may have no member table, and a table may be gone already: neither stops the
    // deletion, but a table that is there and cannot be dropped does.
    if (!list.memberTable.isEmpty() && database.TableExists(list.memberTable))
        database.Execute(QStringLiteral("DROP TABLE %1").arg(database.Quote(list.memberTable)));
    storage::ALISTDB row(database);
    row.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), list.listId);
    if (!row.OpenTable())
        throw db::DatabaseError(QStringLiteral("TAVO9_LISTS cannot be read"));
    if (!row.IsEOF())
        row.Delete();
    transaction.Commit();
}

// False when a key could not be removed: the settings file cannot be written.
bool RemoveSettingsKeys(const QString& sharedSettingsPath, const QString& listId)
{
    if (sharedSettingsPath.isEmpty())
        return true;
    Profile settings(sharedSettingsPath);
    bool removed = true;
    for (const char* section : kListKeySections)
        removed = settings.RemoveKey(QLatin1String(section), listId) && removed;
    return removed;
}

QStringList RemoveResponses(const QString& dataFolder, const QString& listId)
{
    QStringList left;
    const QString folder = dataFolder + QStringLiteral("response");
    for (const char* kind : kResponseKinds) {
        const QString name = QStringLiteral("%1.%2.msg9").arg(listId, QLatin1String(kind));
        const QString path = FindFileIgnoringCase(folder, name);
        if (!path.isEmpty() && !QFile::remove(path))
            left << path;
    }
    return left;
}

// Deletes every row of the list; false when they cannot be read or deleted.
template <class Recordset> bool DeleteRowsOf(db::Connection& database, const QString& listId)
{
    Recordset rows(database);
    rows.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), listId);
    if (!rows.OpenTable())
        return false;
    // The list itself is gone by now: a refusal here is reported as rows left, not as a list kept.
    try {
        db::Transaction transaction(database, db::TransactionKind::Write);
        for (; !rows.IsEOF(); rows.MoveNext())
            rows.Delete();
        transaction.Commit();
    } catch (const db::DatabaseError&) {
        return false;
    }
    return true;
}

} // namespace

ListToDelete ListToDelete::Of(const storage::CListRecord& record)
{
    ListToDelete list;
    list.name = record.main.name;
    list.listId = record.main.identifier;
    list.memberTable = record.memberTable;
    list.address = record.main.address;
    list.description = record.main.description;
    list.kind = record.ext.kind;
    list.members = record.recipients;
    return list;
}

DeletionOutcome DeleteList(db::Connection& database, const QString& dataFolder,
                           const QString& sharedSettingsPath, const ListToDelete& list,
                           const DeletionChoices& choices)
{
    DropTableAndRow(database, list);
    DeletionOutcome outcome;
    outcome.settingsLeft = !RemoveSettingsKeys(sharedSettingsPath, list.listId);
    outcome.filesLeft = RemoveResponses(dataFolder, list.listId);
    if (choices.clients && !DeleteRowsOf<storage::AUSERDB>(database, list.listId)) {
        outcome.result = DeletionOutcome::Result::ClientsUnreadable;
        return outcome;
    }
    if (choices.statistics && !DeleteRowsOf<storage::ASTATDB>(database, list.listId))
        outcome.result = DeletionOutcome::Result::StatsUnreadable;
    return outcome;
}

} // namespace calvetta::gui
