#include "wizard/pages/list_name_page.h"

#include "wizard/pages/page_fields.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace calvetta::wizard {

Wizard1::Wizard1(WizardRun& run, NewListData& data)
    : WizardPage(run, "listNamePage", Text::ListNamePageHeading), m_data(data), m_name(new QLineEdit(this)),
      m_description(new QLineEdit(this))
{
    m_name->setObjectName(QStringLiteral("listNameEdit"));
    m_description->setObjectName(QStringLiteral("descriptionEdit"));

    QVBoxLayout* body = Body();
    body->addWidget(PageText(this, T(Text::ListNamePageIntro)));
    body->addSpacing(SectionGap(this));
    body->addWidget(new widgets::StaticHeader(T(Text::ListNameSubHeading), this));
    AddField(body, T(Text::ListNameLabel), m_name, T(Text::ListNameHint));
    AddField(body, T(Text::ListDescriptionLabel), m_description, T(Text::ListDescriptionHint));
    body->addStretch();
    SetHelp(Text::ListNameHelp, Text::ListNameHelpAddress);

    // The name is kept as typed: the list row trims nothing the user did not see trimmed.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_data.draft.name = text;
        UpdateButtons();
    });
    connect(m_description, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_data.draft.description = text; });
}

void Wizard1::Activate()
{
    m_name->setText(m_data.draft.name);
    m_description->setText(m_data.draft.description);
    UpdateButtons();
}

bool Wizard1::Complete() const
{
    return !m_data.draft.name.isEmpty();
}

} // namespace calvetta::wizard
