// The lists of a benchmark's installation: "Newsletter <n>", identified as L000, L001, ..., each with its
// own address and member table, active.
#pragma once

#include "storage/recordsets.h"

#include <functional>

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

} // namespace calvetta::bench
