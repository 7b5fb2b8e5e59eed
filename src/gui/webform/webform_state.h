// The web form wizard's choices, held by the main program's state so that they survive from one run of
// the wizard to the next. Each page writes what it asks for as it is left; the writers read only this.
#pragma once

#include <array>

#include <QString>

namespace calvetta::gui {

// Which buttons the form has: s1 subscribes, s2 removes.
enum class FormType
{
    SubscribeOnly = 1,
    UnsubscribeOnly = 2,
    Both = 3,
};

enum class FormLayout
{
    Table,   // label beside its input
    Stacked, // label above its input
};

inline constexpr int kFormFieldCount = 15;

// One of the list's custom fields as the form asks for it: the name the service matches, the label the
// visitor sees.
struct FormField
{
    bool ticked = false;
    QString name;
    QString label;
};

struct WebformState
{
    // The button captions: those of a one-button form, and those of a form with both.
    QString unsubscribeCaption, subscribeCaption;
    QString bothSubscribeCaption, bothUnsubscribeCaption;

    // The administrator's page, the folder it lies in (ending in "/"), the mail script written beside it
    // and the backup of the page as it was.
    QString pagePath, pageFolder, scriptPath, scriptName, backupPath;

    FormType formType = FormType::Both;

    // The fields page: the address input is always there; custom field n is fields[n - 1].
    QString addressLabel;
    std::array<FormField, kFormFieldCount> fields;

    // The result page and the look of the form.
    QString resultAddress;
    FormLayout layout = FormLayout::Table;
    int inputSize = 20;
    QString fontFamily = QStringLiteral("Arial"), fontSize = QStringLiteral("11px");
};

} // namespace calvetta::gui
