// What the seven pages of the list settings sheet have in common: they edit one ListSheetValues, fill
// their controls from it the first time they are shown, and read the controls back whenever they are
// left or OK is pressed. A page never shown leaves its values as the sheet was given them.
#pragma once

#include "gui/settings/list_sheet_values.h"
#include "gui/settings/property_sheet.h"

#include <QString>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace calvetta::gui {

class ListSheetPage : public PropertyPage
{
    Q_OBJECT

public:
    ListSheetPage(AppState& state, ListSheetValues& values, const char* objectName, QWidget* parent);

    void Activate() final;
    bool Validate() final;

protected:
    // Once, at the first showing: the controls take the values and the page's rules are applied.
    virtual void Initialise() = 0;
    // At every showing, after Initialise the first time.
    virtual void Shown() {}
    // The numbers typed are whole numbers; false (with the user told) otherwise.
    virtual bool CheckFields() { return true; }
    // The controls into the values.
    virtual void Read() = 0;

    // --- building blocks of the pages
    QVBoxLayout* body() const { return m_body; }
    QFormLayout* form() const { return m_form; }
    // A heading, and the page's form to add the section's rows to.
    QFormLayout* AddSection(Text heading);
    QLineEdit* MakeEdit(const char* name);
    QLineEdit* MakeNumberEdit(const char* name);
    QComboBox* MakeChoices(const char* name);
    QLabel* MakeNote(const QString& text, const char* name = nullptr);
    // The help button at the bottom of the page.
    void AddHelp(Text caption, Text address);
    // A field with its unit after it, as one form row.
    QWidget* WithUnit(QWidget* field, Text unit);
    bool CheckPortOrTimeout(QLineEdit* field);

    AppState& m_state;
    ListSheetValues& m_values;

private:
    QVBoxLayout* m_body;
    QFormLayout* m_form;
    bool m_shown = false;
};

} // namespace calvetta::gui
