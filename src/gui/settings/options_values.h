// What the program options sheet shows of the settings, and how its values go back: the timer
// correction, the X-Mailer entries, the returned-mail switches and the blacklist file that its edit
// button creates. Plain code, so that the rules can be read and tested without the sheet.
#pragma once

#include "storage/language.h"
#include "storage/program_settings.h"
#include "texts/tavo_texts.h"

#include <array>

#include <QString>
#include <QStringList>

namespace calvetta::gui {

// The synchronisation timer in minutes: 0 keeps it off, and a value from the shortest to the longest
// interval stands. The page takes 0 to the longest; anything else (a value that only a hand edit of the
// page could leave) becomes the default hour when stored.
inline constexpr int kShortestInterval = 5;
inline constexpr int kLongestInterval = 960;
inline constexpr int kDefaultInterval = 60;
int CorrectedInterval(int minutes);

// The X-Mailer choices: the product tag as it stands, and the four special values shown in words.
inline const QString kProductMailerEntry = QStringLiteral("TAVO");
// The entries of the X-Mailer list, the product tag among them.
QStringList MailerEntries(const storage::LanguageTexts& texts);
// The entry for a stored value: a special value in words, anything else unchanged (it may then match
// no entry).
QString MailerEntryFor(const QString& stored, const storage::LanguageTexts& texts);
// The value to store for the entry shown: the special value of a worded entry, else the text itself.
QString StoredMailer(const QString& shown, const storage::LanguageTexts& texts);

// The eight kinds of returned mail that the service may act on, each a switch of [RETURNED] that is on
// when it holds anything at all, and stored as "1" or empty.
struct ReturnedKind
{
    Text label;
    const char* objectName;
    QString storage::ProgramSettings::*setting;
};
inline constexpr std::size_t kReturnedKindCount = 8;
const std::array<ReturnedKind, kReturnedKindCount>& ReturnedKinds();

// The page values of the sheet, as the pages show them.
struct OptionsValues
{
    int interval = 0;
    int retry = 0;
    QString heloHostName, messageId, mailerEntry;
    int messagesPerConnection = 0, maxPop = 0;
    bool detect = false, remove = false;
    std::array<bool, kReturnedKindCount> kinds{}; // in the order of ReturnedKinds()
    bool archive = false;
};

OptionsValues ShownOptions(const storage::ProgramSettings& settings, const storage::LanguageTexts& texts);
// Copies the values of a confirmed sheet back into the settings; storing them is the caller's.
void TakeOptions(const OptionsValues& values, storage::ProgramSettings& settings,
                 const storage::LanguageTexts& texts);

// The blacklist of the data folder.
QString BlacklistPath(const QString& dataFolder);
// Creates the blacklist with its explaining header unless a file is there; an existing one is never
// touched. False when a missing file could not be made.
bool CreateBlacklistFile(const QString& path);

} // namespace calvetta::gui
