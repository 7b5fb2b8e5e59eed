#include "wizard/pages/source_column_view.h"

#include "widgets/fonts.h"

#include <QHeaderView>

namespace calvetta::wizard {

QTreeWidget* MakeColumnView(QWidget* parent, const char* objectName, const QStringList& headings)
{
    auto* view = new QTreeWidget(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setHeaderLabels(headings);
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    view->setAllColumnsShowFocus(true);
    view->setFont(widgets::RoleFont(widgets::FontRole::List));
    view->header()->setSectionResizeMode(QHeaderView::Stretch);
    return view;
}

void ShowColumns(QTreeWidget& view, const std::vector<SourceColumn>& columns)
{
    view.clear();
    for (const SourceColumn& column : columns)
        new QTreeWidgetItem(&view, {column.name, column.sample});
}

} // namespace calvetta::wizard
