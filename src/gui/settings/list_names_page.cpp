#include "gui/settings/list_names_page.h"

#include "gui/shell/app_state.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace calvetta::gui {

ListProp1::ListProp1(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listNamesPage", parent), m_name(MakeEdit("listNameEdit")),
      m_description(MakeEdit("descriptionEdit")), m_address(MakeEdit("listAddressEdit")),
      m_friendlyName(MakeEdit("friendlyNameEdit"))
{
    LowerCaseAsTyped(m_address);
    struct Row
    {
        QLineEdit* edit;
        Text label, hint;
    };
    const Row names[] = {{m_name, Text::ListNameLabel, Text::ListNameHint},
                         {m_description, Text::ListDescriptionLabel, Text::ListDescriptionHint}};
    const Row address[] = {{m_address, Text::ListAddressLabel, Text::ListAddressHint},
                           {m_friendlyName, Text::ListFriendlyNameLabel, Text::ListFriendlyNameHint}};
    const auto addRows = [this](Text heading, const auto& rows) {
        AddSection(heading);
        for (const Row& row : rows) {
            AddRow(row.label, row.edit);
            AddRow(std::nullopt, MakeNote(m_state.texts[row.hint]));
        }
    };
    addRows(Text::ListNamesHeader, names);
    addRows(Text::ListAddressHeader, address);
    EndWithHelp(Text::ListNamesHelp, Text::ListNamesHelpAddress);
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
