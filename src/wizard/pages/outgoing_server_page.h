// The list's outgoing server: its sending mode, server (or pickup folder), port and account, which may
// be the mailbox's. The test button probes the server beside the window, filling the log line by line,
// and puts the mode and port that worked into the page; for POP before SMTP it tests the mailbox login.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/smtp_probe.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace calvetta::wizard {

class Wizard3a final : public WizardPage
{
    Q_OBJECT

public:
    Wizard3a(WizardRun& run, NewListData& data);

    void Activate() override;
    bool Complete() const override;

    // Asks for the pickup folder (owner, title); empty when none was chosen. A test answers in its place.
    std::function<QString(QWidget*, const QString&)> chooseFolder;
    // The ports the probe tries; a test points them at its own servers.
    ProbePorts probePorts;

private:
    void Build();
    void ChooseMode(int mode);
    void ShowValues();
    void EnableControls();
    void StartTest();
    void StartProbe();
    void AddLogLine(const QString& line);

    NewListData& m_data;
    QComboBox* m_mode;
    QLabel* m_serverLabel;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QCheckBox* m_same;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_test;
    QLabel* m_status;
    QListWidget* m_log;
};

} // namespace calvetta::wizard
