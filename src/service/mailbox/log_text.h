// The pieces of the mailbox log lines. Names, addresses and subjects come from outside and may hold
// "%1" themselves, so every line is filled by one QString::arg call with all its values as texts: a value
// is never scanned again for markers.
#pragma once

#include "service/mailbox/pass_context.h"
#include "storage/list_record.h"

#include <QString>

namespace calvetta::service {

// The list's name in double quotes, as the mailbox lines about one list begin.
inline QString QuotedName(const storage::CListRecord& list)
{
    return QLatin1Char('"') + list.main.name + QLatin1Char('"');
}

inline QString Number(qint64 value)
{
    return QString::number(value);
}

// The lines with which a mailbox session of either transport begins, up to its connection line.
inline void LogSessionStart(ListWork& work)
{
    work.Log(QString());
    if (work.list.main.active == 0)
        work.Log(QStringLiteral("%1 List not enabled (Bypass). Checking for external client messages only.")
                     .arg(QuotedName(work.list)));
    work.Log(QStringLiteral("<List: %1>").arg(work.list.main.name));
}

} // namespace calvetta::service
