// What the service does with the list's incoming mail: whether it reads the mailbox at all, the subject
// keywords of subscriptions and removals, and, for a POP3 mailbox, what becomes of other messages. An
// IMAP mailbox keeps other messages in its inbox, so the page shows two notes in place of that choice,
// and the hidden choice never holds the user back.
#pragma once

#include "wizard/pages/new_list_sheet.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace calvetta::wizard {

class Wizard30 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard30(WizardRun& run, NewListData& data);

    void Activate() override;
    bool Complete() const override;

private:
    void Build();
    bool ImapMailbox() const;
    void SetProcessing(bool on);
    void ShowValues();
    void EnableControls();

    NewListData& m_data;
    bool m_shown = false;
    QCheckBox* m_process;
    QLineEdit* m_subscribe;
    QLineEdit* m_remove;
    QComboBox* m_otherMail;
    QLineEdit* m_forward;
    QFormLayout* m_form;
    std::vector<QWidget*> m_pop3Rows; // the choice for other messages
    std::vector<QWidget*> m_imapRows; // the notes shown in its place for IMAP
};

} // namespace calvetta::wizard
