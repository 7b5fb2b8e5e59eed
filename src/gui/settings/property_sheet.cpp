#include "gui/settings/property_sheet.h"

#include "gui/shell/app_state.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace calvetta::gui {

PropertySheet::PropertySheet(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sheetTabs"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("sheetButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(m_tabs, &QTabWidget::currentChanged, this, &PropertySheet::PageChanged);
}

void PropertySheet::AddPage(PropertyPage* page, const QString& title)
{
    m_tabs->addTab(page, title);
}

PropertyPage* PropertySheet::CurrentPage() const
{
    return qobject_cast<PropertyPage*>(m_tabs->currentWidget());
}

void PropertySheet::PageChanged(int index)
{
    if (m_returning)
        return;
    // The page being left must accept its values first; if it does not, it stays in front.
    if (auto* left = qobject_cast<PropertyPage*>(m_tabs->widget(m_shownIndex));
        left && index != m_shownIndex && !left->Validate()) {
        m_returning = true;
        m_tabs->setCurrentIndex(m_shownIndex);
        m_returning = false;
        return;
    }
    m_shownIndex = index;
    if (auto* shown = qobject_cast<PropertyPage*>(m_tabs->widget(index)))
        shown->Activate();
}

void PropertySheet::accept()
{
    if (PropertyPage* shown = CurrentPage(); shown && !shown->Validate())
        return;
    QDialog::accept();
}

namespace {

class LowerCase final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

bool Refuse(AppState& state, QLineEdit* field, const QString& text)
{
    state.dialogs.ShowInfo(field->window(), kProductName, text);
    field->setFocus();
    field->selectAll();
    return false;
}

} // namespace

bool CheckNumber(AppState& state, QLineEdit* field, int minimum, int maximum)
{
    bool number = false;
    const int value = field->text().trimmed().toInt(&number);
    if (number && value >= minimum && value <= maximum)
        return true;
    return Refuse(
        state, field,
        state.texts.Format(Text::NumberOutOfRange, {QString::number(minimum), QString::number(maximum)}));
}

bool CheckLength(AppState& state, QLineEdit* field, int limit)
{
    if (field->text().size() <= limit)
        return true;
    return Refuse(state, field, state.texts.Format(Text::TextTooLong, {QString::number(limit)}));
}

void AcceptDigitsOnly(QLineEdit* field)
{
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
}

void LowerCaseAsTyped(QLineEdit* field)
{
    field->setValidator(new LowerCase(field));
}

QPushButton* MakeHelpButton(AppState& state, QWidget* parent, Text caption, Text address)
{
    auto* button =
        new QPushButton(QIcon::fromTheme(QStringLiteral("help-contents")), state.texts[caption], parent);
    button->setObjectName(QStringLiteral("helpButton"));
    QObject::connect(button, &QPushButton::clicked, parent,
                     [&state, address] { state.OpenWithDesktop(state.texts[address]); });
    return button;
}

} // namespace calvetta::gui
