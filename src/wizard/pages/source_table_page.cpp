#include "wizard/pages/source_table_page.h"

#include "widgets/fonts.h"
#include "wizard/pages/page_fields.h"
#include "wizard/pages/page_worker.h"
#include "wizard/pages/source_column_view.h"

#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace calvetta::wizard {

Wizard7::Wizard7(WizardRun& run, NewListData& data)
    : WizardPage(run, "sourceTablePage", Text::TablePageHeading), m_data(data),
      m_tables(new QListWidget(this)),
      m_columns(
          MakeColumnView(this, "tableColumnList", {T(Text::ColumnNameHeading), T(Text::SampleValueHeading)})),
      m_status(new QLabel(this))
{
    SetHelp(Text::TableHelp, Text::TableHelpAddress);

    m_tables->setObjectName(QStringLiteral("tableList"));
    m_tables->setFont(widgets::RoleFont(widgets::FontRole::List));
    AddField(Body(), T(Text::TablesLabel), m_tables);
    Body()->setStretchFactor(m_tables, 2);
    AddField(Body(), T(Text::ColumnsLabel), m_columns);
    Body()->setStretchFactor(m_columns, 3);

    m_status->setObjectName(QStringLiteral("tableStatusLabel"));
    m_status->setWordWrap(true);
    m_status->hide();
    Body()->addWidget(m_status);

    // The selection, not the current row: a list that gets the focus makes its first row current
    // without the user having chosen it.
    connect(m_tables, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_tables->selectedItems();
        if (selected.isEmpty() || selected.front()->text() == m_data.draft.table)
            return;
        m_data.draft.table = selected.front()->text();
        ReadColumns();
    });
}

void Wizard7::Activate()
{
    m_data.draft.table.clear();
    m_columns->clear();
    m_tables->clear();
    ListTables();
}

bool Wizard7::validatePage()
{
    if (!m_data.draft.table.isEmpty())
        return true;
    m_run.dialogs.ShowInfo(this, T(Text::NoTableCaption), T(Text::NoTableChosen));
    return false;
}

void Wizard7::ListTables()
{
    const QString connectString = m_data.draft.connectString;
    RunOnWorker<QStringList>(
        *this, *m_status, T(Text::ReadingSource), [connectString] { return SourceTables(connectString); },
        [this](const WorkerResult<QStringList>& tables) {
            if (!tables.value)
                return ShowFailure(tables.error);
            // Each name goes in front, so the list shows the catalog's order reversed.
            for (const QString& table : *tables.value)
                m_tables->insertItem(0, table);
            m_tables->setFocus();
        });
}

// A table that cannot be read leaves the others to choose from, so its failure stays on the page.
void Wizard7::ReadColumns()
{
    m_columns->clear();
    ReadDraftColumns(*this, m_run, *m_status, m_data.draft, [this](const ColumnsRead& columns) {
        if (columns.value)
            ShowColumns(*m_columns, *columns.value);
        else
            ShowFailure(columns.error);
        m_tables->setFocus();
    });
}

void Wizard7::ShowFailure(const QString& error)
{
    m_status->setText(m_run.texts.Format(Text::SourceNotRead, {error}));
    m_status->show();
}

} // namespace calvetta::wizard
