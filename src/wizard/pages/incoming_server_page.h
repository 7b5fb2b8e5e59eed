// The list's mailbox: its server, type, port, user and password, and a login test that runs beside the
// window. An empty server means that the list takes no mail; Next then skips the handling page.
#pragma once

#include "wizard/pages/new_list_sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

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

// What the two server pages share: a port field, a password field, and a test button with the line
// beside it that says a test is running.
QPushButton* MakeTestButton(QWidget* page, const QString& caption);
void SetUpPortAndPassword(QLineEdit& port, QLineEdit& password);
void AddTestRow(QVBoxLayout* body, QPushButton* test, QLabel* status);

// A test of a server page: `work` runs on the page's worker with the page busy and `status` saying
// `running`, then `finished` on the window's thread. False, with the user told under `caption`, when
// no worker could be had.
bool StartServerTest(WizardPage& page, QLabel& status, const QString& running, const QString& caption,
                     BackgroundTask::Work work, std::function<void()> finished);
// The mailbox login test of a page, which tells the result in a box. The outgoing page uses it for POP
// before SMTP.
void StartMailboxTest(WizardPage& page, WizardRun& run, const IncomingServer& mailbox, QLabel& status);
// The line beside a test button that says a test is running; hidden when there is none.
void ShowStatus(QLabel& status, const QString& text);

} // namespace calvetta::wizard
