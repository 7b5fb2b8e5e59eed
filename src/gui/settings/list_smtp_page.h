// The list's outgoing server: SMTP server and mode (or the pickup folder), port, timeout, the sending
// account, and the two sending limits.
#pragma once

#include "gui/settings/list_sheet_page.h"

class QCheckBox;

namespace calvetta::gui {

class ListProp3 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp3(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    void Read() override;

private:
    void ModeChosen(int mode);
    void SameAsMailboxClicked(bool checked);
    // Empties and locks the account edits, as the mailbox account or no account is used.
    void LockAccount(bool locked);

    QLineEdit* m_server;
    QComboBox* m_mode;
    QLineEdit* m_port;
    QLineEdit* m_timeout;
    QCheckBox* m_sameAsMailbox;
    QLineEdit* m_user;
    QLineEdit* m_password;
    // In the order limitMessages, limitHours, pauseSeconds, pauseAfter.
    QComboBox* m_limits[4];
};

} // namespace calvetta::gui
