// Where the list's members are kept, shown only, and the names of the list's custom fields, which a
// list with its own member table can add to and rename.
#pragma once

#include "gui/settings/list_sheet_page.h"

class QListWidget;
class QPushButton;

namespace calvetta::gui {

class ListProp7 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp7(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    void Read() override {}

private:
    void FieldSelected();
    void AddField();
    void RenameField();

    QLineEdit* m_connection;
    QLineEdit* m_table;
    QLineEdit* m_primaryKey;
    QListWidget* m_fields;
    QLineEdit* m_fieldName;
    QPushButton* m_add;
    QPushButton* m_rename;
};

} // namespace calvetta::gui
