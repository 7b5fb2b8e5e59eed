#include "gui/settings/list_names_page.h"

#include "gui/shell/app_state.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace calvetta::gui {

namespace {

// Letters typed into an address appear in lower case, as the address is stored.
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

} // namespace

ListProp1::ListProp1(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listNamesPage", parent), m_name(MakeEdit("listNameEdit")),
      m_description(MakeEdit("descriptionEdit")), m_address(MakeEdit("listAddressEdit")),
      m_friendlyName(MakeEdit("friendlyNameEdit"))
{
    m_address->setValidator(new LowerCase(m_address));
    struct Row
    {
        QLineEdit* edit;
        Text label, hint;
    };
    const Row names[] = {{m_name, Text::ListNameLabel, Text::ListNameHint},
                         {m_description, Text::ListDescriptionLabel, Text::ListDescriptionHint}};
    const Row address[] = {{m_address, Text::ListAddressLabel, Text::ListAddressHint},
                           {m_friendlyName, Text::ListFriendlyNameLabel, Text::ListFriendlyNameHint}};
    const auto addRows = [this](QFormLayout* form, const auto& rows) {
        for (const Row& row : rows) {
            form->addRow(m_state.texts[row.label], row.edit);
            form->addRow(QString(), MakeNote(m_state.texts[row.hint]));
        }
    };
    addRows(AddSection(Text::ListNamesHeader), names);
    addRows(AddSection(Text::ListAddressHeader), address);
    AddHelp(Text::ListNamesHelp, Text::ListNamesHelpAddress);
}

void ListProp1::Initialise()
{
    m_name->setText(m_values.name);
    m_description->setText(m_values.description);
    m_address->setText(m_values.address);
    m_friendlyName->setText(m_values.friendlyName);
}

void ListProp1::Read()
{
    m_values.name = m_name->text();
    m_values.description = m_description->text();
    m_values.address = m_address->text();
    m_values.friendlyName = m_friendlyName->text();
}

} // namespace calvetta::gui
