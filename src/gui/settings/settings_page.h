// The frame of every page of the settings sheets (the program options, a list's settings and a client
// account): a heading when the page has one, then sections of rows in one form, so that the labels of
// all its sections line up, and the help button at the foot. The number and length limits of the
// fields are checked whenever the page is left and on OK.
#pragma once

#include "gui/settings/property_sheet.h"
#include "gui/shell/app_state.h"

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QVBoxLayout;

namespace calvetta::gui {

class SettingsPage : public PropertyPage
{
    Q_OBJECT

public:
    // Without a heading the page begins with its first section.
    SettingsPage(AppState& state, const char* objectName, std::optional<Text> heading = {},
                 QWidget* parent = nullptr);

    void Activate() final;
    // A page never shown is passed: its controls still hold what it was given.
    bool Validate() final;

    // The whole number that a checked number field holds.
    static int NumberIn(const QLineEdit* field);

protected:
    // Once, at the first showing, before Shown.
    virtual void Initialise() {}
    // At every showing.
    virtual void Shown() {}
    // The controls into the page's values, once its fields passed their checks.
    virtual void Read() {}

    QVBoxLayout* body() const { return m_layout; }
    QFormLayout* form() const { return m_form; }

    // A section heading; the rows added after it belong to the section.
    void AddSection(Text heading);
    QLabel* AddNote(Text text);
    QLabel* AddNote(const QString& text);
    // A wrapped text that is not added yet.
    QLabel* MakeNote(const QString& text, const char* name = nullptr);
    QLineEdit* MakeEdit(const char* name);
    // A field of digits only that must hold `minimum` to `maximum`; not added yet.
    QLineEdit* MakeNumberField(const char* name, int minimum, int maximum);
    QComboBox* MakeChoices(const char* name);
    QCheckBox* MakeCheckBox(Text text, const char* name);
    QPushButton* MakeButton(Text text, const char* name, const char* iconName = nullptr);
    QLineEdit* AddNumberField(Text label, const char* name, int value, int minimum, int maximum);
    // A field of at most `limit` characters; a negative limit is none.
    QLineEdit* AddTextField(Text label, const char* name, const QString& value, int limit = -1);
    QLineEdit* AddReadOnlyField(Text label, const char* name, const QString& value);
    QCheckBox* AddCheckBox(Text text, const char* name, bool checked);
    QPushButton* AddButton(Text text, const char* name, const char* iconName = nullptr);
    // Any other control, with its label; an empty label lines the control up under the fields.
    void AddRow(std::optional<Text> label, QWidget* field);
    // A control or layout over the whole width.
    void AddRow(QWidget* control);
    void AddRow(QLayout* row);
    // A field with its unit after it, as one control.
    QWidget* WithUnit(QWidget* field, Text unit);
    void AddSpacing();
    // Ends the page with its help button.
    void EndWithHelp(Text caption, Text address);

    AppState& m_state;

private:
    QVBoxLayout* m_layout;
    QFormLayout* m_form;
    std::vector<std::function<bool()>> m_checks;
    bool m_shown = false;
};

} // namespace calvetta::gui
