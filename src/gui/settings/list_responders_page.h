// The list's three automatic responses (to subscribing, to removing, to a faulty request): each is on or
// off and sends either the message shared by all lists or the list's own, which the page creates from the
// shared one and opens in the message editor.
#pragma once

#include "gui/settings/list_own_message.h"
#include "gui/settings/list_sheet_page.h"

class QCheckBox;
class QPushButton;

namespace calvetta::gui {

class ListProp5 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp5(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    void Read() override;

private:
    struct Group
    {
        QCheckBox* enabled;
        QCheckBox* useDefault;
        QCheckBox* useOwn;
        QPushButton* edit;
    };

    void ApplyResponderRule();
    void DefaultChosen(int responder);
    void OwnChosen(int responder);
    void EditOwn(int responder);

    Group m_groups[kResponderCount];
};

// Opens the list's own message of `message` in the message editor, made from the default first when the
// list has none yet; the editor is not waited for.
void EditOwnMessage(AppState& state, const QString& listId, ListMessage message);

} // namespace calvetta::gui
