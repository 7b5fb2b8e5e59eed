// How a subscription becomes active: at once (single opt-in) or after the subscriber's confirmation
// (double opt-in), and whether the request for that confirmation is the shared message or the list's own.
#pragma once

#include "gui/settings/list_sheet_page.h"

class QCheckBox;
class QPushButton;

namespace calvetta::gui {

class ListProp6 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp6(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    void Read() override;

private:
    void ApplyOptInRule();
    void DefaultChosen();
    void OwnChosen();

    QComboBox* m_method;
    QCheckBox* m_useDefault;
    QCheckBox* m_useOwn;
    QPushButton* m_edit;
};

} // namespace calvetta::gui
