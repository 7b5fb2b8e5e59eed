// The frame of the pages of the program options and of the client account sheet: a heading, then
// fields, notes, check boxes and buttons from top to bottom, and the help button at the foot. The
// number and length limits of the fields are checked whenever the page is left and on OK.
#pragma once

#include "gui/settings/property_sheet.h"
#include "gui/shell/app_state.h"

#include <functional>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;
class QVBoxLayout;

namespace calvetta::gui {

class SettingsPage : public PropertyPage
{
    Q_OBJECT

public:
    SettingsPage(AppState& state, const char* objectName, Text heading);

    bool Validate() override;

    // The whole number that a checked number field holds.
    static int NumberIn(const QLineEdit* field);

protected:
    void AddSubHeading(Text text);
    QLabel* AddNote(Text text);
    // A field of digits only that must hold `minimum` to `maximum`.
    QLineEdit* AddNumberField(Text label, const char* name, int value, int minimum, int maximum);
    // A field of at most `limit` characters; a negative limit is none.
    QLineEdit* AddTextField(Text label, const char* name, const QString& value, int limit = -1);
    QLineEdit* AddReadOnlyField(Text label, const char* name, const QString& value);
    QCheckBox* AddCheckBox(Text text, const char* name, bool checked);
    QPushButton* AddButton(Text text, const char* name, const char* iconName);
    // Any other control, with its label.
    void AddRow(Text label, QWidget* field);
    void AddSpacing();
    // Ends the page with its help button.
    void EndWithHelp(Text caption, Text address);

    AppState& m_state;
    QFormLayout* m_form;

private:
    QVBoxLayout* m_layout;
    std::vector<std::function<bool()>> m_checks;
};

} // namespace calvetta::gui
