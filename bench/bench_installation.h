// A benchmark's installation: a documents folder whose local settings lead to a data folder and its
// database, and the lists in it, "Newsletter <n>", identified as L000, L001, ..., each with its own
// address and member table, active.
#pragma once

#include "platform/database/connect_string.h"
#include "platform/paths.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"

#include <functional>
#include <initializer_list>

#include <QDir>

namespace calvetta::bench {

// Adds `count` lists; `more` sets further columns of list `i` before it is stored.
inline void AddLists(db::Connection& database, int count,
                     const std::function<void(storage::ALISTDB& list, int i)>& more = {})
{
    storage::ALISTDB lists(database);
    lists.OpenTable();
    for (int i = 0; i < count; ++i) {
        lists.AddNew();
        lists.LISTID = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
        lists.LISTNAME = QStringLiteral("Newsletter %1").arg(i);
        lists.LISTEMAIL = QStringLiteral("list%1@example.com").arg(i);
        lists.DBTABLE = QStringLiteral("TAVO_L%1").arg(i);
        lists.LISTACTIVE = 1;
        if (more)
            more(lists, i);
        lists.Update();
    }
}

// Points CALVETTA_DOCUMENTS into `folder` and makes the data folder with `subfolders` and its database,
// which `fill` writes; the data folder, ending with "/".
inline QString MakeInstallation(const testing::TempFolder& folder,
                                std::initializer_list<const char*> subfolders,
                                const std::function<void(const QString& databaseFile)>& fill,
                                bool clientMode = false)
{
    qputenv("CALVETTA_DOCUMENTS", folder.Path(QStringLiteral("documents")).toLocal8Bit());
    QString data = folder.Path(QStringLiteral("data/"));
    QDir().mkpath(data);
    for (const char* sub : subfolders)
        QDir().mkpath(data + QLatin1String(sub));
    fill(data + QStringLiteral("tavo.accdb"));
    MakePrivateFolder(folder.Path(QStringLiteral("documents/Brenik Calvetta")));
    storage::ProgramSettings settings(LocalSettingsPath());
    settings.dataFolder = data;
    settings.databaseLink = db::EmbeddedConnectString(data + QStringLiteral("tavo.accdb"));
    settings.clientMode = clientMode;
    settings.SaveConfig();
    return data;
}

} // namespace calvetta::bench
