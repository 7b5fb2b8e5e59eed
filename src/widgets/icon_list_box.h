// A list of captions, each with an icon from one set of theme icons chosen by index, and a number of the
// caller's per item. Long captions wrap inside the row, so the list holds at any width.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace calvetta::widgets {

class IconListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit IconListBox(QWidget* parent = nullptr);

    // The icons that AddString's index chooses from; none gives captions without an icon cell.
    void SetIconNames(const QStringList& iconNames);

    // Adds a row showing icon `iconIndex` (none when out of range); its number starts at 0. The row's
    // index.
    int AddString(const QString& text, int iconIndex = -1);
    void SetItemData(int row, qint64 value);
    // The number of the row; -1 for a row that does not exist.
    qint64 GetItemData(int row) const;
    void ResetContent() { clear(); }

private:
    QIcon IconAt(int index) const;

    QStringList m_iconNames;
};

} // namespace calvetta::widgets
