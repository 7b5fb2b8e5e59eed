#include "gui/settings/list_sheet_page.h"

#include "gui/shell/app_state.h"
#include "widgets/fonts.h"
#include "widgets/static_header.h"

#include <limits>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::gui {

ListSheetPage::ListSheetPage(AppState& state, ListSheetValues& values, const char* objectName,
                             QWidget* parent)
    : PropertyPage(parent), m_state(state), m_values(values), m_body(new QVBoxLayout(this)),
      m_form(new QFormLayout)
{
    // One form for the whole page, so that the labels of all its sections line up.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_body->addLayout(m_form);
    setObjectName(QLatin1String(objectName));
    setFont(widgets::RoleFont(widgets::FontRole::Text));
}

void ListSheetPage::Activate()
{
    if (!m_shown) {
        m_shown = true;
        Initialise();
    }
    Shown();
}

bool ListSheetPage::Validate()
{
    if (!m_shown)
        return true;
    if (!CheckFields())
        return false;
    Read();
    return true;
}

QFormLayout* ListSheetPage::AddSection(Text heading)
{
    if (m_form->rowCount() > 0)
        m_form->addItem(new QSpacerItem(0, 8));
    m_form->addRow(new widgets::StaticHeader(m_state.texts[heading], this));
    return m_form;
}

QLineEdit* ListSheetPage::MakeEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QLineEdit* ListSheetPage::MakeNumberEdit(const char* name)
{
    QLineEdit* edit = MakeEdit(name);
    AcceptDigitsOnly(edit);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    return edit;
}

QComboBox* ListSheetPage::MakeChoices(const char* name)
{
    auto* choices = new QComboBox(this);
    choices->setObjectName(QLatin1String(name));
    return choices;
}

QLabel* ListSheetPage::MakeNote(const QString& text, const char* name)
{
    auto* note = new QLabel(text, this);
    if (name)
        note->setObjectName(QLatin1String(name));
    note->setWordWrap(true);
    return note;
}

void ListSheetPage::AddHelp(Text caption, Text address)
{
    m_body->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(MakeHelpButton(m_state, this, caption, address));
    m_body->addLayout(row);
}

QWidget* ListSheetPage::WithUnit(QWidget* field, Text unit)
{
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(new QLabel(m_state.texts[unit], holder));
    row->addStretch(1);
    return holder;
}

bool ListSheetPage::CheckPortOrTimeout(QLineEdit* field)
{
    // Any whole number is taken as it stands; only an empty field is refused.
    return CheckNumber(m_state, field, 0, std::numeric_limits<int>::max());
}

} // namespace calvetta::gui
