// What the service does with the mail of the list's mailbox: whether it reads it at all, what becomes of
// mail that is no request, where that mail is forwarded, and the subscribe and remove keywords.
#pragma once

#include "gui/settings/list_sheet_page.h"

class QCheckBox;

namespace calvetta::gui {

class ListProp4 : public ListSheetPage
{
    Q_OBJECT

public:
    ListProp4(AppState& state, ListSheetValues& values, QWidget* parent = nullptr);

protected:
    void Initialise() override;
    // Shows the handling of non-list messages for a POP3 mailbox and the IMAP note otherwise, by the
    // kind that the mailbox page holds now.
    void Shown() override;
    void Read() override;

private:
    void ApplyIncomingRule();
    void ApplyForwardRule();

    QCheckBox* m_incoming;
    QLabel* m_explanation;
    QLabel* m_imapFolderNote;
    QLabel* m_imapNote;
    QFormLayout* m_otherMailForm;
    QComboBox* m_otherMail;
    QLineEdit* m_forward;
    QLineEdit* m_subscribe;
    QLineEdit* m_remove;
};

} // namespace calvetta::gui
