// The pieces of the mailbox log lines. Names, addresses and subjects come from outside and may hold
// "%1" themselves, so every line is filled by one QString::arg call with all its values as texts: a value
// is never scanned again for markers.
#pragma once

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

} // namespace calvetta::service
