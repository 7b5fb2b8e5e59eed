#include "wizard/pages/outgoing_server_page.h"

#include "storage/server_choices.h"
#include "widgets/fonts.h"
#include "wizard/pages/incoming_server_page.h"
#include "wizard/pages/page_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace calvetta::wizard {

using storage::SmtpMode;

namespace {

// Lines of the log that stay in view; the newest always among them.
constexpr int kLogLinesShown = 6;

QString AskForFolder(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title, {}, QFileDialog::ShowDirsOnly);
}

} // namespace

Wizard3a::Wizard3a(WizardRun& run, NewListData& data)
    : WizardPage(run, "outgoingServerPage", Text::OutgoingPageHeading), chooseFolder(AskForFolder),
      m_data(data), m_mode(new QComboBox(this)), m_serverLabel(new QLabel(this)),
      m_server(new QLineEdit(this)), m_port(new QLineEdit(this)),
      m_same(new QCheckBox(T(Text::SameCredentials), this)), m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_test(MakeTestButton(this, T(Text::TestSmtpLogin))),
      m_status(new QLabel(this)), m_log(new QListWidget(this))
{
    SetHelp(Text::OutgoingHelp, Text::OutgoingHelpAddress);
    Build();

    OutgoingServer& outgoing = m_data.servers.outgoing;
    connect(m_mode, &QComboBox::activated, this, &Wizard3a::ChooseMode);
    connect(m_server, &QLineEdit::textEdited, this, [this, &outgoing](const QString& text) {
        outgoing.server = text;
        UpdateButtons();
    });
    connect(m_port, &QLineEdit::textEdited, this,
            [&outgoing](const QString& text) { outgoing.port = text.toInt(); });
    connect(m_same, &QCheckBox::clicked, this, [this, &outgoing](bool on) {
        outgoing.sameCredentials = on;
        if (on) {
            outgoing.user.clear();
            outgoing.password.clear();
        }
        ShowValues();
    });
    connect(m_user, &QLineEdit::textEdited, this, [&outgoing](const QString& text) { outgoing.user = text; });
    connect(m_password, &QLineEdit::textEdited, this,
            [&outgoing](const QString& text) { outgoing.password = text; });
    connect(m_test, &QPushButton::clicked, this, &Wizard3a::StartTest);
}

void Wizard3a::Build()
{
    const std::pair<QWidget*, const char*> names[] = {
        {m_mode, "smtpModeCombo"},    {m_server, "outgoingServerEdit"},
        {m_port, "outgoingPortEdit"}, {m_same, "sameCredentialsCheck"},
        {m_user, "outgoingUserEdit"}, {m_password, "outgoingPasswordEdit"},
        {m_test, "testSmtpButton"},   {m_status, "probeStatus"},
        {m_log, "probeLog"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    Body()->addWidget(PageText(this, T(Text::OutgoingIntro)));
    for (const storage::Text mode : storage::kSmtpModeTexts)
        m_mode->addItem(T(mode));
    m_serverLabel->setBuddy(m_server);
    SetUpPortAndPassword(*m_port, *m_password);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(T(Text::OutgoingModeLabel), m_mode);
    form->addRow(m_serverLabel, m_server);
    form->addRow(T(Text::OutgoingPortLabel), m_port);
    form->addRow(m_same);
    form->addRow(T(Text::OutgoingUserLabel), m_user);
    form->addRow(T(Text::OutgoingPasswordLabel), m_password);
    Body()->addLayout(form);

    AddTestRow(Body(), m_test, m_status);

    auto* logLabel = new QLabel(T(Text::ProbeLogLabel), this);
    logLabel->setBuddy(m_log);
    Body()->addWidget(logLabel);
    m_log->setSelectionMode(QAbstractItemView::NoSelection);
    m_log->setFont(widgets::RoleFont(widgets::FontRole::Log));
    m_log->setMinimumHeight(m_log->fontMetrics().lineSpacing() * kLogLinesShown + 2 * m_log->frameWidth());
    Body()->addWidget(m_log, 1);
}

// Every visit with a complete mailbox account switches the same-credentials choice on; without one it is
// off and cannot be switched on.
void Wizard3a::Activate()
{
    const IncomingServer& incoming = m_data.servers.incoming;
    OutgoingServer& outgoing = m_data.servers.outgoing;
    const bool mailboxAccount = !incoming.user.isEmpty() && !incoming.password.isEmpty();
    outgoing.sameCredentials = mailboxAccount;
    if (mailboxAccount) {
        outgoing.user.clear();
        outgoing.password.clear();
    }
    m_same->setEnabled(mailboxAccount);
    ShowValues();
}

void Wizard3a::ChooseMode(int mode)
{
    OutgoingServer& outgoing = m_data.servers.outgoing;
    ChooseSmtpMode(outgoing, static_cast<SmtpMode>(mode));
    ShowValues();
    if (outgoing.mode == SmtpMode::PickupFolder) {
        outgoing.server = chooseFolder(this, T(Text::PickupFolderTitle));
        ShowValues();
    }
}

void Wizard3a::ShowValues()
{
    const OutgoingServer& outgoing = m_data.servers.outgoing;
    m_mode->setCurrentIndex(static_cast<int>(outgoing.mode));
    m_serverLabel->setText(
        T(outgoing.mode == SmtpMode::PickupFolder ? Text::PickupFolderLabel : Text::OutgoingServerLabel));
    m_server->setText(outgoing.server);
    m_port->setText(QString::number(outgoing.port));
    m_same->setChecked(outgoing.sameCredentials);
    m_user->setText(outgoing.user);
    m_password->setText(outgoing.password);
    EnableControls();
    UpdateButtons();
}

void Wizard3a::EnableControls()
{
    const OutgoingServer& outgoing = m_data.servers.outgoing;
    const bool ownAccount = !outgoing.sameCredentials && SmtpModeTakesCredentials(outgoing.mode);
    m_user->setEnabled(ownAccount);
    m_password->setEnabled(ownAccount);
    // A pickup folder has no port and nothing to log in to.
    const bool server = outgoing.mode != SmtpMode::PickupFolder;
    m_port->setEnabled(server);
    m_test->setEnabled(server);
}

bool Wizard3a::Complete() const
{
    return OutgoingPageComplete(m_data.servers.outgoing);
}

void Wizard3a::StartTest()
{
    switch (m_data.servers.outgoing.mode) {
    case SmtpMode::PopBeforeSmtp:
        StartMailboxTest(*this, m_run, m_data.servers.incoming, *m_status);
        return;
    case SmtpMode::PickupFolder:
        return;
    case SmtpMode::Login:
    case SmtpMode::Ssl:
    case SmtpMode::StartTls:
        StartProbe();
        return;
    }
}

// The worker gets copies of the page's values; its lines and its outcome come back through the task, so
// that nothing reaches the page once the sheet is closed.
void Wizard3a::StartProbe()
{
    auto outcome = std::make_shared<std::optional<ProbeOutcome>>();
    const bool started = StartServerTest(
        *this, *m_status, T(Text::ProbeRunning), QStringLiteral("Test SMTP Login"),
        [this, outgoing = m_data.servers.outgoing, mailbox = m_data.servers.incoming, ports = probePorts,
         outcome](const std::atomic_bool& cancel) {
            *outcome = ProbeSmtp(
                outgoing, mailbox, m_run.texts,
                [this](const QString& line) { Task().Post([this, line] { AddLogLine(line); }); }, cancel,
                ports);
        },
        [this, outcome] {
            if (*outcome) {
                m_data.servers.outgoing.mode = (*outcome)->mode;
                m_data.servers.outgoing.port = (*outcome)->port;
            }
            ShowValues();
        });
    // The log's lines reach the page through the window's events, so none comes before this.
    if (started)
        m_log->clear();
}

void Wizard3a::AddLogLine(const QString& line)
{
    m_log->addItem(line);
    m_log->scrollToBottom();
}

} // namespace calvetta::wizard
