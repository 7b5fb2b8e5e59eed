#include "wizard/pages/incoming_handling_page.h"

#include "storage/server_choices.h"
#include "wizard/pages/page_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace calvetta::wizard {

Wizard30::Wizard30(WizardRun& run, NewListData& data)
    : WizardPage(run, "incomingHandlingPage", Text::HandlingPageHeading), m_data(data),
      m_process(new QCheckBox(T(Text::ProcessIncomingCheck), this)), m_subscribe(new QLineEdit(this)),
      m_remove(new QLineEdit(this)), m_otherMail(new QComboBox(this)), m_forward(new QLineEdit(this)),
      m_form(new QFormLayout)
{
    SetHelp(Text::HandlingHelp, Text::HandlingHelpAddress);
    Build();

    ListDraft& draft = m_data.draft;
    connect(m_process, &QCheckBox::clicked, this, [this](bool on) {
        // The page is reached only with a server; the message guards a sheet started further on.
        if (on && m_data.servers.incoming.server.isEmpty())
            m_run.dialogs.ShowInfo(this, T(Text::NoIncomingServerCaption), T(Text::NoIncomingServer));
        SetProcessing(on);
    });
    connect(m_subscribe, &QLineEdit::textEdited, this,
            [&draft](const QString& text) { draft.subscribeKeyword = text; });
    connect(m_remove, &QLineEdit::textEdited, this,
            [&draft](const QString& text) { draft.removeKeyword = text; });
    connect(m_otherMail, &QComboBox::activated, this, [this, &draft](int choice) {
        draft.otherMail = static_cast<storage::OtherMail>(choice);
        EnableControls();
        UpdateButtons();
    });
    connect(m_forward, &QLineEdit::textEdited, this, [this, &draft](const QString& text) {
        draft.forwardAddress = text;
        UpdateButtons();
    });
}

void Wizard30::Build()
{
    Body()->addWidget(PageText(this, T(Text::HandlingIntro)));
    const std::pair<QWidget*, const char*> names[] = {{m_process, "processIncomingCheck"},
                                                      {m_subscribe, "subscribeKeywordEdit"},
                                                      {m_remove, "removeKeywordEdit"},
                                                      {m_otherMail, "otherMailCombo"},
                                                      {m_forward, "forwardAddressEdit"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    Body()->addWidget(m_process);
    Body()->addSpacing(SectionGap(this));

    // One form, so that every label lines up; the rows of the two mailbox kinds are shown by turns.
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_form->addRow(PageText(this, T(Text::KeywordsIntro)));
    m_form->addRow(T(Text::SubscribeKeywordLabel), m_subscribe);
    m_form->addRow(T(Text::RemoveKeywordLabel), m_remove);

    for (const storage::Text choice : storage::kOtherMailTexts)
        m_otherMail->addItem(T(choice));
    QLabel* otherMailIntro = PageText(this, T(Text::OtherMailIntro));
    m_form->addItem(new QSpacerItem(0, SectionGap(this)));
    m_form->addRow(otherMailIntro);
    m_form->addRow(T(Text::OtherMailLabel), m_otherMail);
    m_form->addRow(T(Text::ForwardAddressLabel), m_forward);
    m_pop3Rows = {otherMailIntro, m_otherMail, m_forward};

    const std::pair<storage::Text, const char*> notes[] = {
        {storage::Text::ImapNoteFolder, "imapFolderNote"},
        {storage::Text::ImapNoteOtherMail, "imapOtherMailNote"}};
    for (const auto& [text, name] : notes) {
        QLabel* note = PageText(this, T(text));
        note->setObjectName(QLatin1String(name));
        m_form->addRow(note);
        m_imapRows.push_back(note);
    }
    Body()->addLayout(m_form);
    Body()->addStretch();
}

bool Wizard30::ImapMailbox() const
{
    const MailboxType type = m_data.servers.incoming.type;
    return type != MailboxType::Pop3 && type != MailboxType::Pop3Tls;
}

// Every visit starts with processing on, since the page is shown only for a list with a mailbox. The
// action and forward address chosen for a POP3 type are kept when the type becomes IMAP, and written.
void Wizard30::Activate()
{
    ListDraft& draft = m_data.draft;
    if (!m_shown) {
        draft.subscribeKeyword = T(Text::DefaultSubscribeKeyword);
        draft.removeKeyword = T(Text::DefaultRemoveKeyword);
        m_shown = true;
    }
    for (QWidget* row : m_pop3Rows)
        m_form->setRowVisible(row, !ImapMailbox());
    for (QWidget* row : m_imapRows)
        m_form->setRowVisible(row, ImapMailbox());
    draft.processIncoming = !m_data.servers.incoming.server.isEmpty();
    ShowValues();
}

void Wizard30::SetProcessing(bool on)
{
    m_data.draft.processIncoming = on;
    EnableControls();
    UpdateButtons();
}

void Wizard30::ShowValues()
{
    const ListDraft& draft = m_data.draft;
    m_process->setChecked(draft.processIncoming);
    m_subscribe->setText(draft.subscribeKeyword);
    m_remove->setText(draft.removeKeyword);
    m_otherMail->setCurrentIndex(static_cast<int>(draft.otherMail));
    m_forward->setText(draft.forwardAddress);
    EnableControls();
    UpdateButtons();
}

void Wizard30::EnableControls()
{
    const bool on = m_data.draft.processIncoming;
    m_subscribe->setEnabled(on);
    m_remove->setEnabled(on);
    m_otherMail->setEnabled(on);
    m_forward->setEnabled(on && m_data.draft.otherMail == storage::OtherMail::ForwardThenDelete);
}

// Forwarding needs an address, but only where the choice is shown: an IMAP mailbox has none to make.
bool Wizard30::Complete() const
{
    const ListDraft& draft = m_data.draft;
    return !draft.processIncoming || ImapMailbox() ||
           draft.otherMail != storage::OtherMail::ForwardThenDelete || !draft.forwardAddress.isEmpty();
}

} // namespace calvetta::wizard
