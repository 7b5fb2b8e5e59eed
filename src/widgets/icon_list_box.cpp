#include "widgets/icon_list_box.h"

#include <QIcon>

namespace calvetta::widgets {

namespace {

constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kIconIndexRole = Qt::UserRole + 2;

} // namespace

IconListBox::IconListBox(QWidget* parent) : QListWidget(parent)
{
    setWordWrap(true);
    setUniformItemSizes(false);
    setSpacing(2);
}

void IconListBox::SetIconNames(const QStringList& iconNames)
{
    m_iconNames = iconNames;
    setIconSize(iconNames.isEmpty() ? QSize() : QSize(22, 22));
    for (int row = 0; row < count(); ++row)
        item(row)->setIcon(IconAt(item(row)->data(kIconIndexRole).toInt()));
}

int IconListBox::AddString(const QString& text, int iconIndex)
{
    auto* added = new QListWidgetItem(IconAt(iconIndex), text, this);
    added->setData(kValueRole, qint64{0});
    added->setData(kIconIndexRole, iconIndex);
    return row(added);
}

void IconListBox::SetItemData(int row, qint64 value)
{
    if (QListWidgetItem* found = item(row))
        found->setData(kValueRole, value);
}

qint64 IconListBox::GetItemData(int row) const
{
    const QListWidgetItem* found = item(row);
    return found ? found->data(kValueRole).toLongLong() : -1;
}

QIcon IconListBox::IconAt(int index) const
{
    return index >= 0 && index < m_iconNames.size() ? QIcon::fromTheme(m_iconNames[index]) : QIcon();
}

} // namespace calvetta::widgets
