// The last two pages of the setup wizard: when the service runs, and under which account. Client mode
// clears the account choices, and with neither chosen no service is installed.
#include "gui/setup/service_installation.h"
#include "gui/setup/setup_pages.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace calvetta::gui::setup {

// --- service start

ServiceStartPage::ServiceStartPage(AppState& state, SetupChoices& choices)
    : SetupPage(state, choices, "serviceStartPage", Text::ServiceStartHeading, Text::ServiceStartIntro),
      m_start(new QButtonGroup(this))
{
    using Start = SetupChoices::ServiceStart;
    AddChoice(m_start, int(Start::WithComputer), Text::StartWithComputer, "startWithComputerRadio", true);
    AddNote(Text::StartWithComputerInfo);
    AddChoice(m_start, int(Start::WithProgram), Text::StartWithProgram, "startWithProgramRadio", true);
    AddNote(Text::StartWithProgramInfo);
    AddChoice(m_start, int(Start::ClientMode), Text::ClientMode, "clientModeRadio", true);
    AddNote(Text::ClientModeInfo);
    m_layout->addStretch();
    connect(m_start, &QButtonGroup::idClicked, this, [this](int id) { m_choices.serviceStart = Start(id); });
}

void ServiceStartPage::Activate()
{
    m_start->button(int(m_choices.serviceStart))->setChecked(true);
}

// --- service account

AccountPage::AccountPage(AppState& state, SetupChoices& choices)
    : SetupPage(state, choices, "accountPage", Text::ServiceAccountHeading, Text::ServiceAccountIntro),
      m_account(new QButtonGroup(this)), m_name(new QLineEdit(this))
{
    using Account = SetupChoices::Account;
    // Client mode clears both choices, which an exclusive group cannot show.
    m_account->setExclusive(false);
    AddChoice(m_account, int(Account::Own), Text::OwnAccount, "ownAccountRadio");
    AddNote(Text::OwnAccountInfo);
    AddChoice(m_account, int(Account::Other), Text::OtherAccount, "otherAccountRadio");
    auto* label = new QLabel(T(Text::AccountName), this);
    label->setBuddy(m_name);
    label->setContentsMargins(24, 0, 0, 0);
    m_layout->addWidget(label);
    m_name->setObjectName(QStringLiteral("accountNameEdit"));
    m_name->setEnabled(false);
    auto* nameRow = new QHBoxLayout;
    nameRow->addSpacing(24);
    nameRow->addWidget(m_name);
    m_layout->addLayout(nameRow);
    for (const Text note : {Text::OtherAccountRights, Text::NoPasswordNeeded, Text::EveryoneMayStart})
        AddNote(note);
    m_layout->addStretch();
    connect(m_account, &QButtonGroup::idClicked, this, [this](int id) { Choose(Account(id)); });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_choices.accountName = text;
        Q_EMIT completeChanged();
    });
}

bool AccountPage::isComplete() const
{
    return m_choices.account != SetupChoices::Account::Other || !m_choices.accountName.trimmed().isEmpty();
}

void AccountPage::Choose(SetupChoices::Account account)
{
    m_choices.account = account;
    m_choices.accountName = account == SetupChoices::Account::Other ? RunningAccount() : QString();
    Show();
}

// In client mode nothing can be chosen; leaving client mode again offers the own account.
void AccountPage::Activate()
{
    const bool clientMode = m_choices.serviceStart == SetupChoices::ServiceStart::ClientMode;
    if (clientMode) {
        m_choices.account = SetupChoices::Account::None;
        m_choices.accountName.clear();
    } else if (m_choices.account == SetupChoices::Account::None) {
        m_choices.account = SetupChoices::Account::Own;
    }
    for (QAbstractButton* choice : m_account->buttons())
        choice->setEnabled(!clientMode);
    Show();
}

void AccountPage::Show()
{
    for (QAbstractButton* choice : m_account->buttons())
        choice->setChecked(m_account->id(choice) == int(m_choices.account));
    m_name->setText(m_choices.accountName);
    m_name->setEnabled(m_choices.account == SetupChoices::Account::Other);
    Q_EMIT completeChanged();
}

} // namespace calvetta::gui::setup
