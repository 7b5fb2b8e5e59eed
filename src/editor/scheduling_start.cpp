#include "editor/scheduling_start.h"

#include "storage/list_chain.h"
#include "storage/program_settings.h"

namespace calvetta::editor {

std::variant<SchedulingStart, SchedulingRefusal> StartScheduling(const QString& localSettingsPath,
                                                                 const QString& messagePath)
{
    using Result = std::variant<SchedulingStart, SchedulingRefusal>;
    SchedulingStart start;
    storage::ProgramSettings settings(localSettingsPath);
    settings.LoadConfig();
    if (settings.dataFolder.isEmpty())
        return Result(SchedulingRefusal::NoDataFolder);
    start.dataFolder = settings.dataFolder;
    if (!start.message.Load(messagePath))
        return Result(SchedulingRefusal::MessageUnreadable);

    try {
        start.database = db::Connection::Open(settings.databaseLink);
        storage::CListChain chain;
        if (!chain.LoadAll(*start.database, localSettingsPath, storage::ListLoadOptions::Editor()))
            return Result(SchedulingRefusal::ListMissing);
        const storage::CListRecord* list = chain.FindLast(start.message.m_strListId);
        if (!list)
            return Result(SchedulingRefusal::ListMissing);
        start.list = *list;
    } catch (const db::DatabaseError&) {
        // The administrator hears that the list cannot be found: without its database there is none.
        return Result(SchedulingRefusal::ListMissing);
    }
    start.history.Load(SubsetHistory::PathFor(start.dataFolder, start.list.main.identifier));
    return Result(std::move(start));
}

} // namespace calvetta::editor
