#include "widgets/language_start.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace calvetta::widgets {

namespace {

// Fixed texts: no language is loaded when they are needed.
const QString kMissingText =
    QStringLiteral("Language file not found or damaged.\nPlease re-install the software.");
const QString kMissingCaption = QStringLiteral("Critical Error");
const QString kGarbledText = QStringLiteral("The selected language is not compatible with your system "
                                            "codepage.\nThe program will start in English language.");
const QString kGarbledCaption = QStringLiteral("Invalid Codepage");

bool LoadFrom(storage::LanguageTexts& texts, const QString& programFolder, const QString& language)
{
    const QString folder = ShippedFilesFolder(programFolder);
    const QString found = FindFileIgnoringCase(folder, language);
    // A missing file still empties the table, so that no text of an earlier load is left.
    return storage::LoadLanguageFile(texts, found.isEmpty() ? folder + language : found);
}

bool Loaded(storage::LanguageTexts& texts, const QString& programFolder, const QString& language)
{
    if (!LoadFrom(texts, programFolder, language))
        return false;
    UseToolkitLanguage(language);
    return true;
}

} // namespace

namespace {

bool IsGerman(const QString& language)
{
    return language.startsWith(QLatin1String("deutsch"), Qt::CaseInsensitive);
}

} // namespace

QLocale LanguageLocale(const QString& language)
{
    return IsGerman(language) ? QLocale(QLocale::German, QLocale::Germany)
                              : QLocale(QLocale::English, QLocale::UnitedStates);
}

void UseToolkitLanguage(const QString& language)
{
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (!IsGerman(language))
        return;
    if (translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

bool LanguageLooksGarbled(const storage::LanguageTexts& texts)
{
    for (int slot = 0; slot <= 6; ++slot)
        if (texts.At(slot).startsWith(QLatin1Char('?')))
            return true;
    for (int slot = 184; slot <= 186; ++slot)
        if (texts.At(slot).contains(QLatin1Char('?')))
            return true;
    return false;
}

bool LoadLanguage(storage::LanguageTexts& texts, const QString& programFolder, const QString& language,
                  Dialogs& dialogs)
{
    if (Loaded(texts, programFolder, language))
        return true;
    dialogs.ShowError(nullptr, kMissingCaption, kMissingText);
    return false;
}

bool LoadStartLanguage(storage::LanguageTexts& texts, const QString& programFolder, QString& language,
                       const QString& localSettingsPath, Dialogs& dialogs)
{
    if (!LoadLanguage(texts, programFolder, language, dialogs))
        return false;
    if (!LanguageLooksGarbled(texts))
        return true;
    dialogs.ShowInfo(nullptr, kGarbledCaption, kGarbledText);
    language = QString::fromLatin1(kEnglishLanguageFile);
    Profile(localSettingsPath).Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), language);
    return LoadLanguage(texts, programFolder, language, dialogs);
}

} // namespace calvetta::widgets
