// The list's mailbox: its server, type, port, user and password, and a login test that runs beside the
// window. An empty server means that the list takes no mail; Next then skips the handling page.
#pragma once

#include "wizard/pages/new_list_sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace calvetta::wizard {

class Wizard3 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard3(WizardRun& run, NewListData& data);

    void Activate() override;
    bool Complete() const override;
    int nextId() const override;

private:
    void Build();
    void ShowValues();
    void ChooseType(int type);

    NewListData& m_data;
    QLineEdit* m_server;
    QComboBox* m_type;
    QLineEdit* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_test;
    QLabel* m_status;
};

// The mailbox login test of a page: runs on the page's worker with the page busy and `status` saying
// so, then tells the result in a box. The outgoing page uses it for POP before SMTP.
void StartMailboxTest(WizardPage& page, WizardRun& run, const IncomingServer& mailbox, QLabel& status);
// The line beside a test button that says a test is running; hidden when there is none.
void ShowStatus(QLabel& status, const QString& text);

} // namespace calvetta::wizard
