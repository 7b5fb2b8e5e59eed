#include "wizard/pages/incoming_server_page.h"

#include "storage/server_choices.h"
#include "wizard/mailbox_test.h"
#include "wizard/pages/page_fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::wizard {

QPushButton* MakeTestButton(QWidget* page, const QString& caption)
{
    return new QPushButton(QIcon::fromTheme(QStringLiteral("network-connect")), caption, page);
}

void SetUpPortAndPassword(QLineEdit& port, QLineEdit& password)
{
    port.setValidator(new QIntValidator(0, 65535, &port));
    password.setEchoMode(QLineEdit::Password);
}

void AddTestRow(QVBoxLayout* body, QPushButton* test, QLabel* status)
{
    auto* row = new QHBoxLayout;
    row->addWidget(test);
    row->addWidget(status);
    row->addStretch();
    ShowStatus(*status, {});
    body->addLayout(row);
}

bool StartServerTest(WizardPage& page, QLabel& status, const QString& running, const QString& caption,
                     BackgroundTask::Work work, std::function<void()> finished)
{
    const bool started = page.Task().Start(std::move(work), [&page, &status, finished = std::move(finished)] {
        ShowStatus(status, {});
        page.SetBusy(false);
        finished();
    });
    if (!started) {
        page.TellNoWorker(caption);
        return false;
    }
    ShowStatus(status, running);
    page.SetBusy(true);
    return true;
}

void StartMailboxTest(WizardPage& page, WizardRun& run, const IncomingServer& mailbox, QLabel& status)
{
    auto succeeded = std::make_shared<bool>(false);
    StartServerTest(
        page, status, run.T(Text::MailboxTestRunning), run.T(Text::MailboxTestCaption),
        [mailbox, succeeded](const std::atomic_bool& cancel) {
            *succeeded = TestMailboxLogin(mailbox, cancel);
        },
        [&page, &run, succeeded] {
            run.dialogs.ShowInfo(&page, run.T(Text::MailboxTestCaption),
                                 run.T(*succeeded ? Text::MailboxLoginSucceeded : Text::MailboxLoginFailed));
        });
}

void ShowStatus(QLabel& status, const QString& text)
{
    status.setText(text);
    status.setVisible(!text.isEmpty());
}

Wizard3::Wizard3(WizardRun& run, NewListData& data)
    : WizardPage(run, "incomingServerPage", Text::IncomingPageHeading), m_data(data),
      m_server(new QLineEdit(this)), m_type(new QComboBox(this)), m_port(new QLineEdit(this)),
      m_user(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_test(MakeTestButton(this, T(Text::TestMailboxLogin))), m_status(new QLabel(this))
{
    SetHelp(Text::IncomingHelp, Text::IncomingHelpAddress);
    Build();

    IncomingServer& incoming = m_data.servers.incoming;
    connect(m_server, &QLineEdit::textEdited, this, [this, &incoming](const QString& text) {
        incoming.server = text;
        UpdateButtons();
    });
    connect(m_type, &QComboBox::activated, this, &Wizard3::ChooseType);
    connect(m_port, &QLineEdit::textEdited, this,
            [&incoming](const QString& text) { incoming.port = text.toInt(); });
    connect(m_user, &QLineEdit::textEdited, this, [this, &incoming](const QString& text) {
        incoming.user = text;
        UpdateButtons();
    });
    connect(m_password, &QLineEdit::textEdited, this, [this, &incoming](const QString& text) {
        incoming.password = text;
        UpdateButtons();
    });
    connect(m_test, &QPushButton::clicked, this,
            [this] { StartMailboxTest(*this, m_run, m_data.servers.incoming, *m_status); });
}

void Wizard3::Build()
{
    const std::pair<QWidget*, const char*> names[] = {
        {m_server, "incomingServerEdit"}, {m_type, "mailboxTypeCombo"},         {m_port, "incomingPortEdit"},
        {m_user, "incomingUserEdit"},     {m_password, "incomingPasswordEdit"}, {m_test, "testLoginButton"},
        {m_status, "mailboxTestStatus"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    Body()->addWidget(PageText(this, T(Text::IncomingIntro)));
    Body()->addWidget(PageText(this, T(Text::IncomingOwnMailbox)));
    Body()->addSpacing(SectionGap(this));
    AddField(Body(), T(Text::IncomingServerLabel), m_server);

    for (const storage::Text type : storage::kMailboxKindTexts)
        m_type->addItem(T(type));
    SetUpPortAndPassword(*m_port, *m_password);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const std::pair<Text, QWidget*> rows[] = {{Text::IncomingTypeLabel, m_type},
                                              {Text::IncomingPortLabel, m_port},
                                              {Text::IncomingUserLabel, m_user},
                                              {Text::IncomingPasswordLabel, m_password}};
    for (const auto& [label, field] : rows)
        form->addRow(T(label), field);
    Body()->addLayout(form);

    AddTestRow(Body(), m_test, m_status);
    Body()->addStretch();
    // The list's own mailbox is never shared with other lists here, so the list row's alias flag stays 0.
}

void Wizard3::Activate()
{
    ShowValues();
}

void Wizard3::ShowValues()
{
    const IncomingServer& incoming = m_data.servers.incoming;
    m_server->setText(incoming.server);
    m_type->setCurrentIndex(static_cast<int>(incoming.type));
    m_port->setText(QString::number(incoming.port));
    m_user->setText(incoming.user);
    m_password->setText(incoming.password);
    UpdateButtons();
}

// A port typed by hand is kept until the type changes again.
void Wizard3::ChooseType(int type)
{
    IncomingServer& incoming = m_data.servers.incoming;
    incoming.type = static_cast<MailboxType>(type);
    incoming.port = DefaultMailboxPort(incoming.type);
    m_port->setText(QString::number(incoming.port));
}

bool Wizard3::Complete() const
{
    return IncomingPageComplete(m_data.servers.incoming);
}

int Wizard3::nextId() const
{
    return m_data.servers.incoming.server.isEmpty() ? OutgoingServerPage : IncomingHandlingPage;
}

} // namespace calvetta::wizard
