// What a tab's main list shows, row by row, as the user reads it: the texts of each row's columns, found by
// the row's key.
#pragma once

#include "gui/tabs/tab_page.h"

#include <map>

#include <QStringList>

namespace calvetta::testing {

inline std::map<QString, QStringList> Rows(const gui::RowList* list)
{
    std::map<QString, QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList texts;
        for (int column = 0; column < list->columnCount(); ++column)
            texts << list->topLevelItem(i)->text(column);
        rows[gui::RowList::KeyOf(list->topLevelItem(i))] = texts;
    }
    return rows;
}

} // namespace calvetta::testing
