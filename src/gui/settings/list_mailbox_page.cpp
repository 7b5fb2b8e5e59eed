#include "gui/settings/list_mailbox_page.h"

#include "gui/shell/app_state.h"
#include "storage/server_choices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace calvetta::gui {

ListProp2::ListProp2(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listMailboxPage", parent), m_server(MakeEdit("mailboxServerEdit")),
      m_kind(MakeChoices("mailboxKindList")), m_port(MakeNumberField("mailboxPortEdit", 0, kHighestPort)),
      m_timeout(MakeNumberField("mailboxTimeoutEdit", 0, kLongestTimeoutSeconds)),
      m_aliases(MakeCheckBox(Text::MailboxAliasesBox, "aliasesBox")), m_user(MakeEdit("mailboxUserEdit")),
      m_password(MakeEdit("mailboxPasswordEdit"))
{
    m_password->setEchoMode(QLineEdit::Password);
    for (const storage::Text kind : storage::kMailboxKindTexts)
        m_kind->addItem(state.texts[kind]);

    AddSection(Text::MailboxServerHeader);
    AddRow(Text::MailboxServerLabel, m_server);
    AddRow(Text::MailboxKindLabel, m_kind);
    AddSection(Text::MailboxAccountHeader);
    AddRow(Text::MailboxPortLabel, m_port);
    AddRow(Text::MailboxTimeoutLabel, WithUnit(m_timeout, Text::MailboxTimeoutUnit));
    AddRow(Text::MailboxUserLabel, m_user);
    AddRow(Text::MailboxPasswordLabel, m_password);
    AddRow(m_aliases);
    EndWithHelp(Text::ListMailboxHelp, Text::ListMailboxHelpAddress);

    connect(m_kind, &QComboBox::activated, this, &ListProp2::KindChosen);
}

void ListProp2::Initialise()
{
    m_server->setText(m_values.popServer);
    m_kind->setCurrentIndex(m_values.mailboxKind >= 0 && m_values.mailboxKind < storage::kMailboxKindCount
                                ? m_values.mailboxKind
                                : 0);
    m_port->setText(QString::number(m_values.popPort));
    m_timeout->setText(QString::number(m_values.popTimeout));
    m_aliases->setChecked(m_values.aliases);
    m_user->setText(m_values.popUser);
    m_password->setText(m_values.popPassword);
}

void ListProp2::KindChosen(int kind)
{
    // Each kind has its usual port, and choosing a kind puts it in place even over a port typed before.
    m_port->setText(QString::number(storage::MailboxKindPort(kind)));
}

void ListProp2::Read()
{
    m_values.popServer = m_server->text();
    m_values.mailboxKind = m_kind->currentIndex();
    m_values.popPort = NumberIn(m_port);
    m_values.popTimeout = NumberIn(m_timeout);
    m_values.aliases = m_aliases->isChecked();
    m_values.popUser = m_user->text();
    m_values.popPassword = m_password->text();
}

} // namespace calvetta::gui
