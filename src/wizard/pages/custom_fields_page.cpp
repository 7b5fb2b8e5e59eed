#include "wizard/pages/custom_fields_page.h"

#include "widgets/fonts.h"
#include "wizard/pages/page_fields.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace calvetta::wizard {

namespace {

QPushButton* FieldButton(const QString& caption, const char* icon, const char* name)
{
    auto* button = new QPushButton(QIcon::fromTheme(QLatin1String(icon)), caption);
    button->setObjectName(QLatin1String(name));
    // The sheet's Next is its default button; these act only when clicked or pressed with Space.
    button->setAutoDefault(false);
    return button;
}

} // namespace

Wizard40::Wizard40(WizardRun& run, NewListData& data)
    : WizardPage(run, "customFieldsPage", Text::CustomFieldsHeading), m_data(data),
      m_fieldEdit(new QLineEdit), m_fieldList(new QListWidget)
{
    SetHelp(Text::CustomFieldsHelp, Text::CustomFieldsHelpAddress);

    Body()->addWidget(PageText(this, T(Text::CustomFieldsIntro)));
    Body()->addSpacing(SectionGap(this) / 2);

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(T(Text::FieldNameLabel));
    nameLabel->setObjectName(QStringLiteral("fieldNameLabel"));
    nameLabel->setBuddy(m_fieldEdit);
    m_fieldEdit->setObjectName(QStringLiteral("fieldEdit"));
    m_fieldEdit->installEventFilter(this);
    auto* add = FieldButton(T(Text::AddFieldButton), "list-add", "addFieldButton");

    auto* listLabel = new QLabel(T(Text::FieldListLabel));
    listLabel->setObjectName(QStringLiteral("fieldListLabel"));
    listLabel->setBuddy(m_fieldList);
    m_fieldList->setObjectName(QStringLiteral("fieldList"));
    m_fieldList->setFont(widgets::RoleFont(widgets::FontRole::List));
    m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* remove = FieldButton(T(Text::RemoveFieldButton), "list-remove", "removeFieldButton");
    auto* up = FieldButton(T(Text::MoveFieldUpButton), "go-up", "moveFieldUpButton");
    auto* down = FieldButton(T(Text::MoveFieldDownButton), "go-down", "moveFieldDownButton");

    grid->addWidget(nameLabel, 0, 0, 1, 2);
    grid->addWidget(m_fieldEdit, 1, 0);
    grid->addWidget(add, 1, 1);
    grid->addWidget(listLabel, 2, 0, 1, 2);
    grid->addWidget(m_fieldList, 3, 0, 4, 1);
    grid->addWidget(remove, 3, 1);
    grid->addWidget(up, 4, 1);
    grid->addWidget(down, 5, 1);
    grid->setRowStretch(6, 1);
    Body()->addLayout(grid);

    setTabOrder(m_fieldEdit, add);
    setTabOrder(add, m_fieldList);
    setTabOrder(m_fieldList, remove);
    setTabOrder(remove, up);
    setTabOrder(up, down);

    connect(add, &QPushButton::clicked, this, &Wizard40::AddTyped);
    connect(remove, &QPushButton::clicked, this, &Wizard40::RemoveSelected);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(&CustomFieldList::MoveUp); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(&CustomFieldList::MoveDown); });
}

void Wizard40::Activate()
{
    ShowFields(Selected());
}

bool Wizard40::validatePage()
{
    m_data.draft.customFields = m_data.fields.CustomFields();
    return true;
}

bool Wizard40::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the entry adds the field; without this the sheet would take it for Next.
    if (watched == m_fieldEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddTyped();
            return true;
        }
    }
    return WizardPage::eventFilter(watched, event);
}

void Wizard40::AddTyped()
{
    if (m_data.fields.Add(m_fieldEdit->text()) == CustomFieldList::Added::Full)
        m_run.dialogs.ShowInfo(this, T(Text::CustomFieldsFullCaption), T(Text::CustomFieldsFull));
    m_fieldEdit->clear();
    m_fieldEdit->setFocus();
    ShowFields(static_cast<int>(m_data.fields.entries().size()) - 1);
}

void Wizard40::RemoveSelected()
{
    m_fieldEdit->clear();
    m_fieldEdit->setFocus();
    const int selected = Selected();
    if (selected < 0)
        return;
    if (!m_data.fields.Remove(selected)) {
        m_run.dialogs.ShowInfo(this, T(Text::EmailFieldCaption), T(Text::EmailFieldStays));
        return;
    }
    ShowFields(std::min(selected, static_cast<int>(m_data.fields.entries().size()) - 1));
}

void Wizard40::MoveSelected(int (CustomFieldList::*move)(int))
{
    const int selected = Selected();
    if (selected >= 0)
        ShowFields((m_data.fields.*move)(selected));
}

void Wizard40::ShowFields(int selected)
{
    m_fieldList->clear();
    m_fieldList->addItems(m_data.fields.entries());
    if (selected >= 0 && selected < m_fieldList->count())
        m_fieldList->setCurrentRow(selected);
}

int Wizard40::Selected() const
{
    const QList<QListWidgetItem*> chosen = m_fieldList->selectedItems();
    return chosen.isEmpty() ? -1 : m_fieldList->row(chosen.first());
}

} // namespace calvetta::wizard
