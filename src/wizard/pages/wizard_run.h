// What every page of both sheets is handed: where the program and its settings are, the language
// texts, the message boxes, and the desktop's opener for the help buttons. One object lives for the
// whole run of the program.
#pragma once

#include "storage/language.h"
#include "texts/storage_texts.h"
#include "texts/wizard_texts.h"
#include "widgets/dialogs.h"

#include <QString>

class QWidget;

namespace calvetta::wizard {

struct WizardRun
{
    QString programFolder;     // ends with "/"; the working folder of every program the wizard starts
    QString localSettingsPath; // local9.brenik, read afresh by every page that needs a setting
    const storage::LanguageTexts& texts;
    widgets::Dialogs& dialogs;

    const QString& T(Text text) const { return texts[text]; }
    const QString& T(storage::Text text) const { return texts[text]; }
    // Opens a help address (a relative one lies in the program folder); tells the user when it cannot.
    void OpenHelp(QWidget* owner, const QString& address) const;
};

} // namespace calvetta::wizard
