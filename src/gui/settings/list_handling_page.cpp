#include "gui/settings/list_handling_page.h"

#include "gui/shell/app_state.h"
#include "texts/storage_texts.h"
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

namespace {

// In the order of storage::OtherMail.
constexpr storage::Text kOtherMailTexts[] = {storage::Text::OtherMailForward, storage::Text::OtherMailDelete,
                                             storage::Text::OtherMailLeave};

// An IMAP mailbox keeps mail that is no request in the inbox, so there is nothing to choose for it.
bool IsImap(int mailboxKind)
{
    return mailboxKind >= 2;
}

} // namespace

ListProp4::ListProp4(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listHandlingPage", parent),
      m_incoming(new QCheckBox(state.texts[Text::IncomingEnabledBox], this)),
      m_explanation(MakeNote(state.texts[Text::OtherMailExplanation], "otherMailExplanation")),
      m_imapFolderNote(MakeNote(state.texts[storage::Text::ImapNoteFolder], "imapFolderNote")),
      m_imapNote(MakeNote(state.texts[storage::Text::ImapNoteOtherMail], "imapNote")),
      m_otherMail(MakeChoices("otherMailList")), m_forward(MakeEdit("forwardAddressEdit")),
      m_subscribe(MakeEdit("subscribeKeywordEdit")), m_remove(MakeEdit("removeKeywordEdit"))
{
    m_incoming->setObjectName(QStringLiteral("incomingBox"));
    for (const storage::Text choice : kOtherMailTexts)
        m_otherMail->addItem(state.texts[choice]);

    // The notes stand above the page's form: one of them is shown at a time, and a form keeps the
    // height of the longest wrapped text it ever held.
    QWidget* const above[] = {new widgets::StaticHeader(state.texts[Text::IncomingHeader], this), m_incoming,
                              m_explanation, m_imapFolderNote, m_imapNote};
    for (int index = 0; index < static_cast<int>(std::size(above)); ++index)
        body()->insertWidget(index, above[index]);
    m_otherMailForm = form();
    m_otherMailForm->addRow(state.texts[Text::OtherMailLabel], m_otherMail);
    m_otherMailForm->addRow(state.texts[Text::ForwardAddressLabel], m_forward);
    QFormLayout* keywords = AddSection(Text::KeywordsHeader);
    keywords->addRow(state.texts[Text::SubscribeKeywordLabel], m_subscribe);
    keywords->addRow(QString(), MakeNote(state.texts[Text::SubscribeKeywordHint]));
    keywords->addRow(state.texts[Text::RemoveKeywordLabel], m_remove);
    keywords->addRow(QString(), MakeNote(state.texts[Text::RemoveKeywordHint]));
    keywords->addRow(MakeNote(state.texts[Text::KeywordsExplanation]));
    auto* webForms = new QPushButton(state.texts[Text::WebFormHelpButton], this);
    webForms->setObjectName(QStringLiteral("webFormHelpButton"));
    auto* webFormsRow = new QHBoxLayout;
    webFormsRow->addWidget(webForms);
    webFormsRow->addStretch(1);
    keywords->addRow(webFormsRow);
    AddHelp(Text::ListHandlingHelp, Text::ListHandlingHelpAddress);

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
    const bool imap = IsImap(m_values.mailboxKind);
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
