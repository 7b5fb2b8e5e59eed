#include "gui/settings/list_fields_page.h"

#include "gui/shell/app_state.h"
#include "platform/database/connect_string.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::gui {

ListProp7::ListProp7(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listFieldsPage", parent), m_connection(MakeEdit("connectionEdit")),
      m_table(MakeEdit("tableEdit")), m_primaryKey(MakeEdit("primaryKeyEdit")),
      m_fields(new QListWidget(this)), m_fieldName(MakeEdit("fieldNameEdit")),
      m_add(MakeButton(Text::AddFieldButton, "addFieldButton")),
      m_rename(MakeButton(Text::RenameFieldButton, "renameFieldButton"))
{
    m_fields->setObjectName(QStringLiteral("fieldList"));
    // The kind of list is chosen when the list is made and cannot change here.
    QCheckBox* linked = MakeCheckBox(Text::LinkedListBox, "linkedBox");
    linked->setChecked(values.linked);
    linked->setEnabled(false);
    for (QLineEdit* shown : {m_connection, m_table, m_primaryKey})
        shown->setReadOnly(true);

    AddSection(Text::DatabaseHeader);
    AddRow(linked);
    AddRow(Text::ConnectionLabel, m_connection);
    AddRow(Text::TableLabel, m_table);
    AddRow(Text::PrimaryKeyLabel, m_primaryKey);
    AddSection(Text::CustomFieldsHeader);
    auto* editing = new QVBoxLayout;
    editing->addWidget(m_add);
    editing->addStretch(1);
    auto* nameLabel = new QLabel(state.texts[Text::FieldNameLabel], this);
    nameLabel->setBuddy(m_fieldName);
    editing->addWidget(nameLabel);
    editing->addWidget(m_fieldName);
    editing->addWidget(m_rename);
    editing->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_fields, 1);
    row->addLayout(editing, 1);
    AddRow(row);
    EndWithHelp(Text::ListFieldsHelp, Text::ListFieldsHelpAddress);

    connect(m_fields, &QListWidget::currentRowChanged, this, &ListProp7::FieldSelected);
    connect(m_add, &QPushButton::clicked, this, &ListProp7::AddField);
    connect(m_rename, &QPushButton::clicked, this, &ListProp7::RenameField);
}

void ListProp7::Initialise()
{
    m_connection->setText(db::MaskPassword(m_values.connection));
    m_table->setText(m_values.table);
    m_primaryKey->setText(m_values.primaryKey);
    for (const QString& name : m_values.fieldNames)
        // A linked list's address column stands among its fields; the mark says which one it is.
        m_fields->addItem(m_values.linked && name == m_values.emailColumn
                              ? QStringLiteral("%1 --> EMAIL").arg(name)
                              : name);
    // A linked list's columns belong to the outside database.
    for (QWidget* control : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_rename),
                             static_cast<QWidget*>(m_fieldName), static_cast<QWidget*>(m_fields)})
        control->setEnabled(!m_values.linked);
}

void ListProp7::FieldSelected()
{
    if (QListWidgetItem* item = m_fields->currentItem())
        m_fieldName->setText(item->text());
}

void ListProp7::AddField()
{
    if (m_fields->count() >= kMaxCustomFields)
        return;
    const QString name = NewFieldName(m_fields->count());
    m_fields->addItem(name);
    m_values.fieldNames << name;
}

void ListProp7::RenameField()
{
    const int row = m_fields->currentRow();
    if (row < 0)
        return;
    const QString name = CleanFieldName(m_fieldName->text(), row);
    m_fields->item(row)->setText(name);
    m_values.fieldNames.clear();
    for (int line = 0; line < m_fields->count(); ++line)
        m_values.fieldNames << m_fields->item(line)->text();
}

} // namespace calvetta::gui
