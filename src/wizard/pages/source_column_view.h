// The column list of the table and e-mail pages: one row per column of the chosen table, in column
// order, with the first row's value beside it.
#pragma once

#include "wizard/outside_source.h"

#include <vector>

#include <QTreeWidget>

namespace calvetta::wizard {

// A list of `headings.size()` columns of equal share; the first two show the name and the sample.
QTreeWidget* MakeColumnView(QWidget* parent, const char* objectName, const QStringList& headings);

void ShowColumns(QTreeWidget& view, const std::vector<SourceColumn>& columns);

} // namespace calvetta::wizard
