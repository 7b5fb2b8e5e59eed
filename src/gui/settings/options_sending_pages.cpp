// The pages of the program options that govern the service's work: the synchronisation timer, the
// outgoing messages and the limits of a mail-server session.
#include "gui/settings/options_pages.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

namespace calvetta::gui {

namespace {

constexpr int kMostRetries = 10;
constexpr int kHostNameLength = 50;
constexpr int kMostPerConnection = 500;
constexpr int kMostPerMailboxSession = 2000;

} // namespace

// --- timer

Options4::Options4(AppState& state, const OptionsValues& values)
    : OptionsPage(state, "optionsTimerPage", Text::TimerHeading)
{
    AddNote(Text::TimerIntro);
    AddSpacing();
    m_interval = AddNumberField(Text::TimerLabel, "intervalEdit", values.interval, 0, kLongestInterval);
    AddNote(m_state.texts.Format(
        Text::TimerRange, {QString::number(kShortestInterval), QString::number(kLongestInterval),
                           QString::number(kShortestInterval - 1), QString::number(kDefaultInterval)}));
    AddSpacing();
    AddNote(Text::TimerManual);
    EndWithHelp(Text::TimerHelp, Text::TimerHelpAddress);
}

void Options4::Take(OptionsValues& values) const
{
    values.interval = NumberIn(m_interval);
}

// --- outgoing messages

Options2::Options2(AppState& state, const OptionsValues& values)
    : OptionsPage(state, "optionsOutgoingPage", Text::OutgoingHeading), m_mailer(MakeChoices("mailerBox")),
      m_mailerEntry(values.mailerEntry)
{
    m_retry = AddNumberField(Text::RetryLabel, "retryEdit", values.retry, 1, kMostRetries);
    AddNote(Text::RetryRange);
    AddSpacing();
    m_heloHostName = AddTextField(Text::HeloLabel, "heloHostNameEdit", values.heloHostName, kHostNameLength);
    AddNote(Text::HeloNote);
    AddSpacing();
    m_messageId = AddTextField(Text::MessageIdLabel, "messageIdEdit", values.messageId);
    AddNote(Text::MessageIdNote);
    AddSpacing();
    m_mailer->setEditable(false);
    AddRow(Text::MailerLabel, m_mailer);
    AddNote(Text::MailerNote);
    EndWithHelp(Text::OutgoingHelp, Text::OutgoingHelpAddress);
}

// The entries come the first time the page is shown: a sheet confirmed without ever showing the page
// gives the stored value back as it was, even one that matches no entry.
void Options2::Initialise()
{
    QStringList entries = MailerEntries(m_state.texts);
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    m_mailer->addItems(entries);
    // A value written by hand selects the first entry it begins, or none; an empty one selects none, so
    // that it stays empty.
    const auto begun = std::find_if(entries.cbegin(), entries.cend(), [this](const QString& entry) {
        return !m_mailerEntry.isEmpty() && entry.startsWith(m_mailerEntry, Qt::CaseInsensitive);
    });
    m_mailer->setCurrentIndex(begun == entries.cend() ? -1 : static_cast<int>(begun - entries.cbegin()));
}

void Options2::Take(OptionsValues& values) const
{
    values.retry = NumberIn(m_retry);
    values.heloHostName = m_heloHostName->text();
    values.messageId = m_messageId->text();
    values.mailerEntry = m_mailer->count() > 0 ? m_mailer->currentText() : m_mailerEntry;
}

// --- limits

Options7::Options7(AppState& state, const OptionsValues& values)
    : OptionsPage(state, "optionsLimitsPage", Text::LimitsHeading)
{
    m_messagesPerConnection = AddNumberField(Text::SmtpLimitLabel, "messagesPerConnectionEdit",
                                             values.messagesPerConnection, 1, kMostPerConnection);
    AddNote(Text::SmtpLimitRange);
    AddNote(Text::SmtpLimitNote);
    AddSpacing();
    m_maxPop = AddNumberField(Text::PopLimitLabel, "maxPopEdit", values.maxPop, 0, kMostPerMailboxSession);
    AddNote(Text::PopLimitRange);
    AddNote(Text::PopLimitNote);
    AddSpacing();
    AddNote(Text::LimitsServerNote);
    AddNote(Text::LimitsListNote);
    EndWithHelp(Text::LimitsHelp, Text::LimitsHelpAddress);
}

void Options7::Take(OptionsValues& values) const
{
    values.messagesPerConnection = NumberIn(m_messagesPerConnection);
    values.maxPop = NumberIn(m_maxPop);
}

} // namespace calvetta::gui
