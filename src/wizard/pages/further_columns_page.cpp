#include "wizard/pages/further_columns_page.h"

#include "widgets/fonts.h"
#include "wizard/pages/page_fields.h"
#include "wizard/pages/page_worker.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

QListWidget* MakeColumnList(QWidget* parent, const char* objectName)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(objectName));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFont(widgets::RoleFont(widgets::FontRole::List));
    return list;
}

QStringList SelectedNames(const QListWidget& list)
{
    QStringList names;
    for (const QListWidgetItem* item : list.selectedItems())
        names << item->text();
    return names;
}

} // namespace

Wizard10::Wizard10(WizardRun& run, NewListData& data)
    : WizardPage(run, "furtherColumnsPage", Text::ColumnsPageHeading), m_data(data),
      m_available(MakeColumnList(this, "availableColumnList")),
      m_chosen(MakeColumnList(this, "chosenColumnList")), m_status(new QLabel(this))
{
    SetHelp(Text::ColumnsHelp, Text::ColumnsHelpAddress);

    Body()->addWidget(PageText(this, T(Text::ColumnsPageIntro)));

    auto* grid = new QGridLayout;
    QLabel* availableLabel = PageText(this, T(Text::AvailableColumnsLabel));
    availableLabel->setBuddy(m_available);
    QLabel* chosenLabel = PageText(this, T(Text::ChosenColumnsLabel));
    chosenLabel->setBuddy(m_chosen);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(chosenLabel, 0, 2);
    grid->addWidget(m_available, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    AddButton(moves, ">", "addColumnButton", &Wizard10::Add);
    AddButton(moves, ">>", "addAllColumnsButton", &Wizard10::AddAll);
    AddButton(moves, "<", "removeColumnButton", &Wizard10::Remove);
    AddButton(moves, "<<", "removeAllColumnsButton", &Wizard10::RemoveAll);
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(m_chosen, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid, 1);

    Body()->addWidget(PageHint(this, T(Text::ColumnsPageHint)));

    m_status->setObjectName(QStringLiteral("columnsStatusLabel"));
    m_status->setWordWrap(true);
    m_status->hide();
    Body()->addWidget(m_status);

    connect(m_available, &QListWidget::itemDoubleClicked, this, &Wizard10::Add);
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, &Wizard10::Remove);
}

void Wizard10::AddButton(QLayout* column, const char* caption, const char* objectName,
                         void (Wizard10::*move)())
{
    auto* button = new QPushButton(QLatin1String(caption), this);
    button->setObjectName(QLatin1String(objectName));
    column->addWidget(button);
    connect(button, &QPushButton::clicked, this, move);
}

void Wizard10::Activate()
{
    m_data.columns = ColumnChoice();
    ShowChoice();
    UseDraftColumns(*this, m_run, *m_status, m_data.draft, [this](const std::vector<SourceColumn>& columns) {
        QStringList names;
        for (const SourceColumn& column : columns)
            names << column.name;
        m_data.columns = ColumnChoice(names);
        ShowChoice();
        m_available->setFocus();
    });
}

bool Wizard10::validatePage()
{
    m_data.draft.selectedColumns = m_data.columns.chosen();
    if (m_data.columns.Acceptable())
        return true;
    m_run.dialogs.ShowInfo(this, T(Text::TooManyColumnsCaption), T(Text::TooManyColumns));
    return false;
}

void Wizard10::Add()
{
    m_data.columns.Add(SelectedNames(*m_available));
    ShowChoice();
}

void Wizard10::AddAll()
{
    m_data.columns.AddFirst();
    ShowChoice();
}

void Wizard10::Remove()
{
    m_data.columns.Remove(SelectedNames(*m_chosen));
    ShowChoice();
}

void Wizard10::RemoveAll()
{
    m_data.columns.RemoveAll();
    ShowChoice();
}

void Wizard10::ShowChoice()
{
    m_available->clear();
    m_available->addItems(m_data.columns.available());
    m_chosen->clear();
    m_chosen->addItems(m_data.columns.chosen());
    m_data.draft.selectedColumns = m_data.columns.chosen();
}

} // namespace calvetta::wizard
