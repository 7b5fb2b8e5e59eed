#include "wizard/pages/client_passwords_page.h"

#include "wizard/pages/page_fields.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace calvetta::wizard {

UserAdd2::UserAdd2(WizardRun& run, ClientDraft& draft)
    : WizardPage(run, "clientPasswordsPage", Text::ClientPasswordsHeading), m_draft(draft),
      m_sendEdit(new QLineEdit), m_testEdit(new QLineEdit)
{
    SetHelp(Text::ClientHelp, Text::ClientHelpAddress);
    m_sendEdit->setObjectName(QStringLiteral("sendPasswordEdit"));
    m_testEdit->setObjectName(QStringLiteral("testPasswordEdit"));
    AddField(Body(), T(Text::SendPasswordLabel), m_sendEdit, T(Text::SendPasswordHint));
    Body()->addSpacing(SectionGap(this));
    AddField(Body(), T(Text::TestPasswordLabel), m_testEdit, T(Text::TestPasswordHint));
    Body()->addStretch();

    connect(m_sendEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_draft.sendPassword = text; });
    connect(m_testEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_draft.testPassword = text; });
}

void UserAdd2::Activate()
{
    m_sendEdit->setText(m_draft.sendPassword);
    m_testEdit->setText(m_draft.testPassword);
}

} // namespace calvetta::wizard
