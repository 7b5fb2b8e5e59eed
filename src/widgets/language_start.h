// The start-up step that every desktop program shares: loading the language file that LANG names, and
// falling back to English when the file was written for another character set (its first texts arrive
// as question marks).
#pragma once

#include "storage/language.h"
#include "widgets/dialogs.h"

#include <QLocale>
#include <QString>

namespace calvetta::widgets {

inline constexpr char kEnglishLanguageFile[] = "english.txt";

// The exit status of a desktop program whose start was refused, after the box that says why. The
// programs end with -1, which a Linux parent reads as 255, the low eight bits of the status; 255 is
// what the main program and the tests see.
inline constexpr int kStartRefused = 255;

// The toolkit's own words (the OK and Cancel of its boxes, the Back and Finish of its wizards) in the
// language of the file: German for the German file, the toolkit's English otherwise.
void UseToolkitLanguage(const QString& language);
// The locale that dates and numbers take in the language of the file, by the same rule.
QLocale LanguageLocale(const QString& language);

// Whether the loaded texts are unreadable here: one of the texts 0 to 6 begins with "?", or one of the
// texts 184 to 186 holds one.
bool LanguageLooksGarbled(const storage::LanguageTexts& texts);

// Loads `language` (a file name among the program folder's shipped files, found in any case) as it stands,
// for a program that leaves the choice of the language to the main program. False, after the "Critical Error"
// box, when the file cannot be loaded.
bool LoadLanguage(storage::LanguageTexts& texts, const QString& programFolder, const QString& language,
                  Dialogs& dialogs);

// The main program's start: loads `language` as LoadLanguage does. Garbled texts are answered
// with the "Invalid Codepage" box, `language` becomes English, is stored as LANG in the per-machine
// settings file, and English is loaded. False, after the "Critical Error" box, when no file could be
// loaded: the program then ends.
bool LoadStartLanguage(storage::LanguageTexts& texts, const QString& programFolder, QString& language,
                       const QString& localSettingsPath, Dialogs& dialogs);

} // namespace calvetta::widgets
