// The first page of the list settings: the list's name, description, address and sender name.
#pragma once

#include "gui/settings/list_sheet_page.h"

namespace calvetta::gui {

class ListProp1 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp1(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    void Read() override;

private:
    QLineEdit* m_name;
    QLineEdit* m_description;
    QLineEdit* m_address;
    QLineEdit* m_friendlyName;
};

} // namespace calvetta::gui
