#include "gui/settings/settings_page.h"

#include "gui/shell/app_state.h"
#include "widgets/static_header.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::gui {

namespace {

// Number fields hold a few digits; a full-width field would suggest room for text.
constexpr int kNumberFieldCharacters = 8;
constexpr int kSpacing = 10;

} // namespace

SettingsPage::SettingsPage(AppState& state, const char* objectName, Text heading)
    : m_state(state), m_form(new QFormLayout), m_layout(new QVBoxLayout(this))
{
    setObjectName(QLatin1String(objectName));
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_layout->addWidget(new widgets::StaticHeader(state.texts[heading], this));
    m_layout->addSpacing(kSpacing);
    m_layout->addLayout(m_form);
}

bool SettingsPage::Validate()
{
    for (const auto& check : m_checks)
        if (!check())
            return false;
    return true;
}

int SettingsPage::NumberIn(const QLineEdit* field)
{
    return field->text().trimmed().toInt();
}

void SettingsPage::AddSubHeading(Text text)
{
    auto* label = new QLabel(m_state.texts[text], this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    AddSpacing();
    m_form->addRow(label);
}

QLabel* SettingsPage::AddNote(Text text)
{
    auto* note = new QLabel(m_state.texts[text], this);
    note->setWordWrap(true);
    m_form->addRow(note);
    return note;
}

QLineEdit* SettingsPage::AddNumberField(Text label, const char* name, int value, int minimum, int maximum)
{
    auto* field = new QLineEdit(QString::number(value), this);
    field->setObjectName(QLatin1String(name));
    AcceptDigitsOnly(field);
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kNumberFieldCharacters +
                           field->fontMetrics().height());
    m_checks.push_back(
        [this, field, minimum, maximum] { return CheckNumber(m_state, field, minimum, maximum); });
    AddRow(label, field);
    return field;
}

QLineEdit* SettingsPage::AddTextField(Text label, const char* name, const QString& value, int limit)
{
    auto* field = new QLineEdit(value, this);
    field->setObjectName(QLatin1String(name));
    field->setCursorPosition(0);
    if (limit >= 0)
        m_checks.push_back([this, field, limit] { return CheckLength(m_state, field, limit); });
    AddRow(label, field);
    return field;
}

QLineEdit* SettingsPage::AddReadOnlyField(Text label, const char* name, const QString& value)
{
    QLineEdit* field = AddTextField(label, name, value);
    field->setReadOnly(true);
    return field;
}

QCheckBox* SettingsPage::AddCheckBox(Text text, const char* name, bool checked)
{
    auto* box = new QCheckBox(m_state.texts[text], this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    m_form->addRow(box);
    return box;
}

QPushButton* SettingsPage::AddButton(Text text, const char* name, const char* iconName)
{
    auto* button = new QPushButton(QIcon::fromTheme(QLatin1String(iconName)), m_state.texts[text], this);
    button->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    m_form->addRow(row);
    return button;
}

void SettingsPage::AddRow(Text label, QWidget* field)
{
    auto* caption = new QLabel(m_state.texts[label], this);
    caption->setBuddy(field);
    m_form->addRow(caption, field);
}

void SettingsPage::AddSpacing()
{
    m_form->addItem(new QSpacerItem(0, kSpacing, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void SettingsPage::EndWithHelp(Text caption, Text address)
{
    m_layout->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(MakeHelpButton(m_state, this, caption, address));
    row->addStretch();
    m_layout->addLayout(row);
}

} // namespace calvetta::gui
