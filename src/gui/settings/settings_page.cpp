#include "gui/settings/settings_page.h"

#include "gui/shell/app_state.h"
#include "widgets/fonts.h"
#include "widgets/static_header.h"

#include <QCheckBox>
#include <QComboBox>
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

SettingsPage::SettingsPage(AppState& state, const char* objectName, std::optional<Text> heading,
                           QWidget* parent)
    : PropertyPage(parent), m_state(state), m_layout(new QVBoxLayout(this)), m_form(new QFormLayout)
{
    setObjectName(QLatin1String(objectName));
    setFont(widgets::RoleFont(widgets::FontRole::Text));
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    if (heading) {
        m_layout->addWidget(new widgets::StaticHeader(state.texts[*heading], this));
        m_layout->addSpacing(kSpacing);
    }
    m_layout->addLayout(m_form);
}

void SettingsPage::Activate()
{
    if (!m_shown) {
        m_shown = true;
        Initialise();
    }
    Shown();
}

bool SettingsPage::Validate()
{
    if (!m_shown)
        return true;
    for (const auto& check : m_checks)
        if (!check())
            return false;
    Read();
    return true;
}

int SettingsPage::NumberIn(const QLineEdit* field)
{
    return field->text().trimmed().toInt();
}

void SettingsPage::AddSection(Text heading)
{
    if (m_form->rowCount() > 0)
        AddSpacing();
    m_form->addRow(new widgets::StaticHeader(m_state.texts[heading], this));
}

QLabel* SettingsPage::AddNote(Text text)
{
    return AddNote(m_state.texts[text]);
}

QLabel* SettingsPage::AddNote(const QString& text)
{
    QLabel* note = MakeNote(text);
    m_form->addRow(note);
    return note;
}

QLabel* SettingsPage::MakeNote(const QString& text, const char* name)
{
    auto* note = new QLabel(text, this);
    if (name)
        note->setObjectName(QLatin1String(name));
    note->setWordWrap(true);
    return note;
}

QLineEdit* SettingsPage::MakeEdit(const char* name)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    return field;
}

QLineEdit* SettingsPage::MakeNumberField(const char* name, int minimum, int maximum)
{
    QLineEdit* field = MakeEdit(name);
    AcceptDigitsOnly(field);
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kNumberFieldCharacters +
                           field->fontMetrics().height());
    m_checks.push_back(
        [this, field, minimum, maximum] { return CheckNumber(m_state, field, minimum, maximum); });
    return field;
}

QComboBox* SettingsPage::MakeChoices(const char* name)
{
    auto* choices = new QComboBox(this);
    choices->setObjectName(QLatin1String(name));
    return choices;
}

QCheckBox* SettingsPage::MakeCheckBox(Text text, const char* name)
{
    auto* box = new QCheckBox(m_state.texts[text], this);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* SettingsPage::MakeButton(Text text, const char* name, const char* iconName)
{
    auto* button = new QPushButton(m_state.texts[text], this);
    if (iconName)
        button->setIcon(QIcon::fromTheme(QLatin1String(iconName)));
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit* SettingsPage::AddNumberField(Text label, const char* name, int value, int minimum, int maximum)
{
    QLineEdit* field = MakeNumberField(name, minimum, maximum);
    field->setText(QString::number(value));
    AddRow(label, field);
    return field;
}

QLineEdit* SettingsPage::AddTextField(Text label, const char* name, const QString& value, int limit)
{
    QLineEdit* field = MakeEdit(name);
    field->setText(value);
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
    QCheckBox* box = MakeCheckBox(text, name);
    box->setChecked(checked);
    m_form->addRow(box);
    return box;
}

QPushButton* SettingsPage::AddButton(Text text, const char* name, const char* iconName)
{
    QPushButton* button = MakeButton(text, name, iconName);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    m_form->addRow(row);
    return button;
}

void SettingsPage::AddRow(std::optional<Text> label, QWidget* field)
{
    if (!label) {
        m_form->addRow(QString(), field);
        return;
    }
    auto* caption = new QLabel(m_state.texts[*label], this);
    // A field with its unit is a holder that takes no focus: the access key goes to the field in it.
    caption->setBuddy(field->focusProxy() ? field->focusProxy() : field);
    m_form->addRow(caption, field);
}

void SettingsPage::AddRow(QWidget* control)
{
    m_form->addRow(control);
}

void SettingsPage::AddRow(QLayout* row)
{
    m_form->addRow(row);
}

QWidget* SettingsPage::WithUnit(QWidget* field, Text unit)
{
    auto* holder = new QWidget(this);
    holder->setFocusProxy(field);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(new QLabel(m_state.texts[unit], holder));
    row->addStretch(1);
    return holder;
}

void SettingsPage::AddSpacing()
{
    m_form->addItem(new QSpacerItem(0, kSpacing, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void SettingsPage::EndWithHelp(Text caption, Text address)
{
    m_layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeHelpButton(m_state, this, caption, address));
    row->addStretch(1);
    m_layout->addLayout(row);
}

} // namespace calvetta::gui
