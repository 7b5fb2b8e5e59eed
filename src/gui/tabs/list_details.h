// What the lists tab shows of a list definition: its row, its icon and the ten lines of its details.
// Plain functions over the record, so that a test reads them without a window.
#pragma once

#include "storage/language.h"
#include "storage/list_record.h"

#include <QStringList>

namespace calvetta::gui {

// The row icons: a regular or linked list, active or not.
enum class ListIcon
{
    Regular,
    Linked,
    RegularInactive,
    LinkedInactive,
};

ListIcon IconOf(const storage::CListRecord& list);
// The theme icon name of each kind.
QString IconName(ListIcon icon);

// Name, description, address and member count, in column order.
QStringList ListColumns(const storage::CListRecord& list);

// The ten detail lines in row order: name, sender, description, date, member data, members, SMTP
// server, mailbox, other incoming mail, subscription.
QStringList ListDetailRows(const storage::CListRecord& list, const storage::LanguageTexts& texts);

} // namespace calvetta::gui
