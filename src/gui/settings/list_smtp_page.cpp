#include "gui/settings/list_smtp_page.h"

#include "gui/shell/app_state.h"
#include "storage/server_choices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace calvetta::gui {

namespace {

using storage::SmtpMode;

struct Limit
{
    int ListSheetValues::*value;
    const std::vector<int>& (*choices)();
    const char* name;
};
// The first pair: at most so many messages in so many hours; the second: a pause of so many seconds
// after so many messages.
const Limit kLimits[] = {
    {&ListSheetValues::limitMessages, &storage::LimitTables::Messages, "limitMessagesList"},
    {&ListSheetValues::limitHours, &storage::LimitTables::Hours, "limitHoursList"},
    {&ListSheetValues::pauseSeconds, &storage::LimitTables::PauseSeconds, "pauseSecondsList"},
    {&ListSheetValues::pauseAfter, &storage::LimitTables::PauseAfter, "pauseAfterList"},
};

} // namespace

ListProp3::ListProp3(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listSmtpPage", parent), m_server(MakeEdit("smtpServerEdit")),
      m_mode(MakeChoices("smtpModeList")), m_port(MakeNumberField("smtpPortEdit", 0, kHighestPort)),
      m_timeout(MakeNumberField("smtpTimeoutEdit", 0, kLongestTimeoutSeconds)),
      m_sameAsMailbox(MakeCheckBox(Text::SmtpSameAsMailboxBox, "sameAsMailboxBox")),
      m_user(MakeEdit("smtpUserEdit")), m_password(MakeEdit("smtpPasswordEdit"))
{
    m_password->setEchoMode(QLineEdit::Password);
    for (const storage::Text mode : storage::kSmtpModeTexts)
        m_mode->addItem(state.texts[mode]);
    for (std::size_t limit = 0; limit < std::size(kLimits); ++limit) {
        m_limits[limit] = MakeChoices(kLimits[limit].name);
        for (const int choice : kLimits[limit].choices())
            m_limits[limit]->addItem(QString::number(choice));
    }

    AddSection(Text::SmtpServerHeader);
    AddRow(Text::SmtpServerLabel, m_server);
    AddRow(Text::SmtpModeLabel, m_mode);
    AddRow(Text::SmtpPortLabel, m_port);
    AddRow(Text::SmtpTimeoutLabel, WithUnit(m_timeout, Text::SmtpTimeoutUnit));
    AddRow(m_sameAsMailbox);
    AddRow(Text::SmtpUserLabel, m_user);
    AddRow(Text::SmtpPasswordLabel, m_password);
    AddSection(Text::SendingLimitsHeader);
    AddRow(Text::LimitMessagesLabel, WithUnit(m_limits[0], Text::LimitMessagesUnit));
    AddRow(std::nullopt, WithUnit(m_limits[1], Text::LimitHoursUnit));
    AddRow(Text::PauseLabel, WithUnit(m_limits[2], Text::PauseSecondsUnit));
    AddRow(std::nullopt, WithUnit(m_limits[3], Text::PauseAfterUnit));
    EndWithHelp(Text::ListSmtpHelp, Text::ListSmtpHelpAddress);

    connect(m_mode, &QComboBox::activated, this, &ListProp3::ModeChosen);
    connect(m_sameAsMailbox, &QCheckBox::clicked, this, &ListProp3::SameAsMailboxClicked);
}

void ListProp3::Initialise()
{
    m_server->setText(m_values.smtpServer);
    m_mode->setCurrentIndex(
        m_values.smtpMode >= 0 && m_values.smtpMode < storage::kSmtpModeCount ? m_values.smtpMode : 0);
    m_port->setText(QString::number(m_values.smtpPort));
    m_timeout->setText(QString::number(m_values.smtpTimeout));
    m_sameAsMailbox->setChecked(m_values.sameAsMailbox);
    m_user->setText(m_values.smtpUser);
    m_password->setText(m_values.smtpPassword);
    for (std::size_t limit = 0; limit < std::size(kLimits); ++limit) {
        const int index = m_values.*kLimits[limit].value;
        m_limits[limit]->setCurrentIndex(index >= 0 && index < m_limits[limit]->count() ? index : 0);
    }
    // The mode's rule waits for a choice: a list kept in a mode without an account still opens with its
    // account editable.
    LockAccount(m_sameAsMailbox->isChecked());
}

void ListProp3::LockAccount(bool locked)
{
    if (locked) {
        m_user->clear();
        m_password->clear();
    }
    m_user->setEnabled(!locked);
    m_password->setEnabled(!locked);
}

void ListProp3::ModeChosen(int mode)
{
    const SmtpMode chosen = static_cast<SmtpMode>(mode);
    m_port->setText(QString::number(storage::SmtpModePort(chosen)));
    // POP before SMTP logs in with the mailbox, and the pickup folder needs no server at all.
    const bool withAccount = chosen != SmtpMode::PopBeforeSmtp && chosen != SmtpMode::PickupFolder;
    m_sameAsMailbox->setEnabled(withAccount);
    if (!withAccount) {
        m_sameAsMailbox->setChecked(false);
        LockAccount(true);
    } else {
        m_user->setEnabled(true);
        m_password->setEnabled(true);
    }
    if (chosen == SmtpMode::PickupFolder) {
        m_server->clear();
        m_server->setText(m_state.files->ChooseFolder(this, m_state.texts[Text::PickupFolderBrowse]));
    }
}

void ListProp3::SameAsMailboxClicked(bool checked)
{
    // Unticking unlocks the edits but gives back nothing of what ticking emptied.
    if (checked)
        LockAccount(true);
    else {
        m_user->setEnabled(true);
        m_password->setEnabled(true);
    }
}

void ListProp3::Read()
{
    m_values.smtpServer = m_server->text();
    m_values.smtpMode = m_mode->currentIndex();
    m_values.smtpPort = NumberIn(m_port);
    m_values.smtpTimeout = NumberIn(m_timeout);
    m_values.sameAsMailbox = m_sameAsMailbox->isChecked();
    m_values.smtpUser = m_user->text();
    m_values.smtpPassword = m_password->text();
    for (std::size_t limit = 0; limit < std::size(kLimits); ++limit)
        m_values.*kLimits[limit].value = m_limits[limit]->currentIndex();
}

} // namespace calvetta::gui
