#include "wizard/pages/email_column_page.h"

#include "wizard/pages/page_fields.h"
#include "wizard/pages/page_worker.h"
#include "wizard/pages/source_column_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

constexpr int kUseColumn = 2;
const QString kEmailMark = QStringLiteral("[Email]");

} // namespace

Wizard8::Wizard8(WizardRun& run, NewListData& data)
    : WizardPage(run, "emailColumnPage", Text::EmailColumnHeading), m_data(data),
      m_columns(
          MakeColumnView(this, "emailColumnList",
                         {T(Text::EmailColumnName), T(Text::EmailColumnSample), T(Text::EmailColumnUse)})),
      m_status(new QLabel(this))
{
    SetHelp(Text::EmailColumnHelp, Text::EmailColumnHelpAddress);

    AddField(Body(), T(Text::EmailColumnIntro), m_columns);
    Body()->setStretchFactor(m_columns, 1);

    auto* row = new QHBoxLayout;
    auto* use = new QPushButton(T(Text::UseAsEmail), this);
    use->setObjectName(QStringLiteral("useAsEmailButton"));
    row->addWidget(use);
    row->addStretch();
    Body()->addLayout(row);
    connect(use, &QPushButton::clicked, this, &Wizard8::UseAsEmail);
    // A double click on a column says the same as selecting it and clicking the button.
    connect(m_columns, &QTreeWidget::itemDoubleClicked, this, &Wizard8::UseAsEmail);

    m_status->setObjectName(QStringLiteral("emailStatusLabel"));
    m_status->setWordWrap(true);
    m_status->hide();
    Body()->addWidget(m_status);
}

void Wizard8::Activate()
{
    m_data.emailColumn = -1;
    m_data.draft.emailColumn.clear();
    m_columns->clear();
    UseDraftColumns(*this, m_run, *m_status, m_data.draft, [this](const std::vector<SourceColumn>& columns) {
        ShowColumns(*m_columns, columns);
        m_columns->setFocus();
    });
}

bool Wizard8::validatePage()
{
    if (m_data.emailColumn != -1)
        return true;
    m_run.dialogs.ShowInfo(this, T(Text::NoEmailColumnCaption), T(Text::NoEmailColumn));
    return false;
}

void Wizard8::UseAsEmail()
{
    const QList<QTreeWidgetItem*> selected = m_columns->selectedItems();
    QTreeWidgetItem* chosen = selected.isEmpty() ? nullptr : selected.front();
    if (!chosen)
        m_run.dialogs.ShowInfo(this, T(Text::NoColumnCaption), T(Text::NoColumnSelected));
    m_data.emailColumn = chosen ? m_columns->indexOfTopLevelItem(chosen) : -1;
    m_data.draft.emailColumn = chosen ? chosen->text(0) : QString();
    for (int i = 0; i < m_columns->topLevelItemCount(); ++i)
        m_columns->topLevelItem(i)->setText(kUseColumn, {});
    if (chosen)
        chosen->setText(kUseColumn, kEmailMark);
}

} // namespace calvetta::wizard
