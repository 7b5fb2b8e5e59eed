// The modal sheet of tabbed pages in which the settings of a list, a client account and the program are
// edited: OK and Cancel, no Apply. The code that runs a sheet fills the pages' controls before it is
// shown and reads them back only after OK. A page whose values are wrong keeps the focus when it is
// left and when OK is pressed, after telling the user which value and why.
#pragma once

#include "texts/tavo_texts.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace calvetta::gui {

class AppState;

class PropertyPage : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Every time the page becomes the shown one, the first time included.
    virtual void Activate() {}
    // Whether the page may be left; a page that says no has told the user why.
    virtual bool Validate() { return true; }
};

class PropertySheet : public QDialog
{
    Q_OBJECT

public:
    PropertySheet(const QString& caption, QWidget* parent);

    // Pages are shown in the order in which they are added; the sheet takes them over.
    void AddPage(PropertyPage* page, const QString& title);
    PropertyPage* CurrentPage() const;
    QTabWidget* tabs() const { return m_tabs; }

    // OK: the shown page is checked first.
    void accept() override;

private:
    void PageChanged(int index);

    QTabWidget* m_tabs;
    int m_shownIndex = -1;
    bool m_returning = false;
};

// The checks of the pages. Each tells the user (the box owned by the field's window), puts the focus
// into the field and answers false when the value is wrong.
// A whole number from `minimum` to `maximum`.
bool CheckNumber(AppState& state, QLineEdit* field, int minimum, int maximum);
// At most `limit` characters.
bool CheckLength(AppState& state, QLineEdit* field, int limit);
// Lets only the digits 0 to 9 be typed.
void AcceptDigitsOnly(QLineEdit* field);
// Letters typed into an address appear in lower case, as the address is stored.
void LowerCaseAsTyped(QLineEdit* field);

// A page's help button: its caption is a language text, and it opens the address of another one.
QPushButton* MakeHelpButton(AppState& state, QWidget* parent, Text caption, Text address);

} // namespace calvetta::gui
