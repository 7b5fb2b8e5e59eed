#include "gui/settings/list_mailbox_page.h"

#include "gui/shell/app_state.h"
#include "texts/storage_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace calvetta::gui {

namespace {

// In the order of the mailbox kinds.
constexpr storage::Text kKindTexts[kMailboxKindCount] = {
    storage::Text::MailboxTypePop3, storage::Text::MailboxTypePop3Tls, storage::Text::MailboxTypeImap,
    storage::Text::MailboxTypeImapTls, storage::Text::MailboxTypeImapStartTls};

} // namespace

ListProp2::ListProp2(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listMailboxPage", parent), m_server(MakeEdit("mailboxServerEdit")),
      m_kind(MakeChoices("mailboxKindList")), m_port(MakeNumberEdit("mailboxPortEdit")),
      m_timeout(MakeNumberEdit("mailboxTimeoutEdit")),
      m_aliases(new QCheckBox(state.texts[Text::MailboxAliasesBox], this)),
      m_user(MakeEdit("mailboxUserEdit")), m_password(MakeEdit("mailboxPasswordEdit"))
{
    m_aliases->setObjectName(QStringLiteral("aliasesBox"));
    m_password->setEchoMode(QLineEdit::Password);
    for (const storage::Text kind : kKindTexts)
        m_kind->addItem(state.texts[kind]);

    QFormLayout* server = AddSection(Text::MailboxServerHeader);
    server->addRow(state.texts[Text::MailboxServerLabel], m_server);
    server->addRow(state.texts[Text::MailboxKindLabel], m_kind);
    QFormLayout* account = AddSection(Text::MailboxAccountHeader);
    account->addRow(state.texts[Text::MailboxPortLabel], m_port);
    account->addRow(state.texts[Text::MailboxTimeoutLabel], WithUnit(m_timeout, Text::MailboxTimeoutUnit));
    account->addRow(state.texts[Text::MailboxUserLabel], m_user);
    account->addRow(state.texts[Text::MailboxPasswordLabel], m_password);
    account->addRow(m_aliases);
    AddHelp(Text::ListMailboxHelp, Text::ListMailboxHelpAddress);

    connect(m_kind, &QComboBox::activated, this, &ListProp2::KindChosen);
}

void ListProp2::Initialise()
{
    m_server->setText(m_values.popServer);
    m_kind->setCurrentIndex(
        m_values.mailboxKind >= 0 && m_values.mailboxKind < kMailboxKindCount ? m_values.mailboxKind : 0);
    m_port->setText(QString::number(m_values.popPort));
    m_timeout->setText(QString::number(m_values.popTimeout));
    m_aliases->setChecked(m_values.aliases);
    m_user->setText(m_values.popUser);
    m_password->setText(m_values.popPassword);
}

void ListProp2::KindChosen(int kind)
{
    // Each kind has its usual port, and choosing a kind puts it in place even over a port typed before.
    m_port->setText(QString::number(MailboxKindPort(kind)));
}

bool ListProp2::CheckFields()
{
    return CheckPortOrTimeout(m_port) && CheckPortOrTimeout(m_timeout);
}

void ListProp2::Read()
{
    m_values.popServer = m_server->text();
    m_values.mailboxKind = m_kind->currentIndex();
    m_values.popPort = m_port->text().toInt();
    m_values.popTimeout = m_timeout->text().toInt();
    m_values.aliases = m_aliases->isChecked();
    m_values.popUser = m_user->text();
    m_values.popPassword = m_password->text();
}

} // namespace calvetta::gui
