// Clicking through a wizard as a user does: its buttons and fields found by their object names, and
// typing that the page hears of, as it hears of real keys.
#pragma once

#include <stdexcept>
#include <string>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWizard>

namespace calvetta::testing {

template <class Widget> Widget& Find(QWidget& window, const char* name)
{
    auto* found = window.findChild<Widget*>(QLatin1String(name));
    if (!found)
        throw std::runtime_error(std::string("the window has no control ") + name);
    return *found;
}

inline QAbstractButton& Button(QWizard& wizard, const char* name)
{
    return Find<QAbstractButton>(wizard, name);
}

inline void Type(QWizard& wizard, const char* name, const QString& text)
{
    auto& edit = Find<QLineEdit>(wizard, name);
    edit.selectAll();
    edit.insert(text);
}

inline void Next(QWizard& wizard)
{
    wizard.button(QWizard::NextButton)->click();
}

inline void Back(QWizard& wizard)
{
    wizard.button(QWizard::BackButton)->click();
}

inline void Finish(QWizard& wizard)
{
    wizard.button(QWizard::FinishButton)->click();
}

} // namespace calvetta::testing
