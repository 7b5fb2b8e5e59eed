#include "gui/settings/list_handling_page.h"

#include "gui/shell/app_state.h"
#include "storage/server_choices.h"
#include "widgets/static_header.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::gui {

ListProp4::ListProp4(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listHandlingPage", parent),
      m_incoming(MakeCheckBox(Text::IncomingEnabledBox, "incomingBox")),
      m_explanation(MakeNote(state.texts[Text::OtherMailExplanation], "otherMailExplanation")),
      m_imapFolderNote(MakeNote(state.texts[storage::Text::ImapNoteFolder], "imapFolderNote")),
      m_imapNote(MakeNote(state.texts[storage::Text::ImapNoteOtherMail], "imapNote")),
      m_otherMail(MakeChoices("otherMailList")), m_forward(MakeEdit("forwardAddressEdit")),
      m_subscribe(MakeEdit("subscribeKeywordEdit")), m_remove(MakeEdit("removeKeywordEdit"))
{
    LowerCaseAsTyped(m_forward);
    for (const storage::Text choice : storage::kOtherMailTexts)
        m_otherMail->addItem(state.texts[choice]);

    // The notes stand above the page's form: one of them is shown at a time, and a form keeps the
    // height of the longest wrapped text it ever held.
    QWidget* const above[] = {new widgets::StaticHeader(state.texts[Text::IncomingHeader], this), m_incoming,
                              m_explanation, m_imapFolderNote, m_imapNote};
    for (int index = 0; index < static_cast<int>(std::size(above)); ++index)
        body()->insertWidget(index, above[index]);
    m_otherMailForm = form();
    AddRow(Text::OtherMailLabel, m_otherMail);
    AddRow(Text::ForwardAddressLabel, m_forward);
    AddSection(Text::KeywordsHeader);
    AddRow(Text::SubscribeKeywordLabel, m_subscribe);
    AddRow(std::nullopt, MakeNote(state.texts[Text::SubscribeKeywordHint]));
    AddRow(Text::RemoveKeywordLabel, m_remove);
    AddRow(std::nullopt, MakeNote(state.texts[Text::RemoveKeywordHint]));
    AddNote(Text::KeywordsExplanation);
    QPushButton* webForms = AddButton(Text::WebFormHelpButton, "webFormHelpButton");
    EndWithHelp(Text::ListHandlingHelp, Text::ListHandlingHelpAddress);

    connect(m_incoming, &QCheckBox::clicked, this, &ListProp4::ApplyIncomingRule);
    connect(m_otherMail, &QComboBox::activated, this, &ListProp4::ApplyForwardRule);
    connect(webForms, &QPushButton::clicked, this,
            [this] { m_state.OpenWithDesktop(m_state.texts[storage::Text::WebFormHelpAddress]); });
}

void ListProp4::Initialise()
{
    m_incoming->setChecked(m_values.incoming);
    m_otherMail->setCurrentIndex(
        m_values.otherMail >= 0 && m_values.otherMail < m_otherMail->count() ? m_values.otherMail : 0);
    m_forward->setText(m_values.forwardAddress);
    m_subscribe->setText(m_values.subscribeKeyword);
    m_remove->setText(m_values.removeKeyword);
    ApplyIncomingRule();
}

void ListProp4::ApplyIncomingRule()
{
    const bool incoming = m_incoming->isChecked();
    m_otherMail->setEnabled(incoming);
    m_subscribe->setEnabled(incoming);
    m_remove->setEnabled(incoming);
    if (incoming)
        ApplyForwardRule();
    else
        m_forward->setEnabled(false);
    // A linked list's members come from the outside database, never from a subscribe message.
    if (m_values.linked) {
        m_subscribe->setEnabled(false);
        m_subscribe->clear();
    }
}

void ListProp4::ApplyForwardRule()
{
    // Only the first handling forwards; an address kept for the others would look as if it were used.
    const bool forwards =
        m_otherMail->currentIndex() == static_cast<int>(storage::OtherMail::ForwardThenDelete);
    m_forward->setEnabled(forwards);
    if (!forwards)
        m_forward->clear();
}

void ListProp4::Shown()
{
    // An IMAP mailbox keeps mail that is no request in the inbox, so there is nothing to choose for it.
    const bool imap = storage::IsImapKind(m_values.mailboxKind);
    m_explanation->setVisible(!imap);
    m_imapFolderNote->setVisible(imap);
    m_imapNote->setVisible(imap);
    m_otherMailForm->setRowVisible(m_otherMail, !imap);
    m_otherMailForm->setRowVisible(m_forward, !imap);
}

void ListProp4::Read()
{
    m_values.incoming = m_incoming->isChecked();
    m_values.otherMail = m_otherMail->currentIndex();
    m_values.forwardAddress = m_forward->text();
    m_values.subscribeKeyword = m_subscribe->text();
    m_values.removeKeyword = m_remove->text();
}

} // namespace calvetta::gui
