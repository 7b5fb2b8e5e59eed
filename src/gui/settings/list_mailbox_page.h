// The list's incoming mailbox: server, kind (POP3 or IMAP, with or without TLS), port, timeout,
// account, and whether the mailbox receives several list addresses.
#pragma once

#include "gui/settings/list_sheet_page.h"

class QCheckBox;

namespace calvetta::gui {

class ListProp2 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp2(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    void Read() override;

private:
    void KindChosen(int kind);

    QLineEdit* m_server;
    QComboBox* m_kind;
    QLineEdit* m_port;
    QLineEdit* m_timeout;
    QCheckBox* m_aliases;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace calvetta::gui
