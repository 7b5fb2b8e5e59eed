#include "wizard/pages/list_kind_page.h"

#include "widgets/fonts.h"
#include "wizard/pages/page_fields.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

// A choice and the points that explain it, indented under it as the radio button's own text is.
QRadioButton* AddChoice(QVBoxLayout* body, const char* objectName, const QString& caption,
                        std::initializer_list<QString> points)
{
    QWidget* page = body->parentWidget();
    auto* choice = new QRadioButton(caption, page);
    choice->setObjectName(QLatin1String(objectName));
    choice->setFont(widgets::RoleFont(widgets::FontRole::SubHeader));
    body->addWidget(choice);
    auto* explained = new QVBoxLayout;
    const int indent = page->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       page->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    explained->setContentsMargins(indent, 0, 0, 0);
    for (const QString& point : points)
        explained->addWidget(PageText(page, QStringLiteral("• ") + point));
    body->addLayout(explained);
    return choice;
}

} // namespace

Wizard4::Wizard4(WizardRun& run, NewListData& data)
    : WizardPage(run, "listKindPage", Text::ListKindPageHeading), m_data(data)
{
    QVBoxLayout* body = Body();
    m_regular =
        AddChoice(body, "regularListRadio", T(Text::RegularListChoice),
                  {T(Text::RegularListPoint1), T(Text::RegularListPoint2), T(Text::RegularListPoint3)});
    body->addSpacing(SectionGap(this) / 2);
    m_linked = AddChoice(body, "linkedListRadio", T(Text::LinkedListChoice),
                         {T(Text::LinkedListPoint1), T(Text::LinkedListPoint2)});
    body->addSpacing(SectionGap(this));
    QLabel* adviceHeading = PageText(this, T(Text::ListKindAdviceHeading));
    adviceHeading->setFont(widgets::RoleFont(widgets::FontRole::SubHeader));
    body->addWidget(adviceHeading);
    for (const Text advice :
         {Text::ListKindAdvice1, Text::ListKindAdvice2, Text::ListKindAdvice3, Text::ListKindAdvice4})
        body->addWidget(PageHint(this, T(advice)));
    body->addStretch();
    SetHelp(Text::ListKindHelp, Text::ListKindHelpAddress);

    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_regular);
    kinds->addButton(m_linked);
    connect(m_linked, &QRadioButton::toggled, this, [this](bool linked) {
        m_data.draft.linked = linked;
        UpdateButtons();
    });
}

void Wizard4::Activate()
{
    (m_data.draft.linked ? m_linked : m_regular)->setChecked(true);
}

int Wizard4::nextId() const
{
    return m_data.draft.linked ? DataSourcePage : CustomFieldsPage;
}

} // namespace calvetta::wizard
