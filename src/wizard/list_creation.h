// Creating a new list at the end of the new-list sheet: its row in TAVO9_LISTS and its member table
// TAVO<LISTID>, in one transaction, so that a list is created whole or not at all. A refusal comes back
// as its reason, with nothing written, and the sheet stays open with its entries.
#pragma once

#include "platform/database/connection.h"
#include "storage/records.h"
#include "wizard/list_draft.h"
#include "wizard/wizard_context.h"

#include <QString>

namespace calvetta::storage {
class LanguageTexts;
}

namespace calvetta::wizard {

enum class Refusal
{
    None,
    DatabaseNotOpened,  // the database link does not open; detail: the link, its password masked
    TableNotOpened,     // the list or client table cannot be read; detail: the masked link
    RowRefused,         // the database refused the new row; detail: its words
    MemberTableRefused, // the member table could not be created; detail: the table name
    SettingsNotWritten, // a long connect string could not be kept; detail: the settings file
};

struct CreationOutcome
{
    Refusal refusal = Refusal::None;
    QString detail;
    QString listId;      // the new list's (or client's) identifier, also when refused
    QString memberTable; // TAVO<LISTID>
    QString reason;      // the database's or driver's own words, where it gave any (passwords masked)

    bool created() const { return refusal == Refusal::None; }
};

// What the user is shown for a refusal: the message and the caption of its box.
struct RefusalMessage
{
    QString text;
    QString caption;
};
RefusalMessage DescribeRefusal(const CreationOutcome& outcome, const storage::LanguageTexts& texts);

// The longest connect string kept in the row; a longer one goes to config9.brenik [ELISTS].
inline constexpr int kLongestStoredConnectString = 250;
inline const QString kConnectStringInSettings = QStringLiteral("INI");

// The row of a new list as the servers and the draft give it, credentials scrambled with `listId`,
// dated `now`.
storage::ListRow BuildListRow(const WizardContext& servers, const ListDraft& draft, const QString& listId,
                              std::int64_t now);

// The connect string as the row keeps it: trimmed; "INI" when it is longer than the row may hold.
QString StoredConnectString(const QString& connectString);

// Creates the list of the draft with the identifier `listId` on an open database. `sharedSettings`
// (config9.brenik) takes a linked list's long connect string. Both writes happen or neither.
CreationOutcome CreateList(db::Connection& connection, const WizardContext& servers, const ListDraft& draft,
                           const QString& listId, const QString& sharedSettings);

// The whole Finish: reads DBLINK and DATADIR from `localSettingsPath` (local9.brenik), creates the list
// under a new identifier and, when it was created, asks the main program to refresh its views.
CreationOutcome FinishList(const QString& localSettingsPath, const WizardContext& servers,
                           const ListDraft& draft);

// The database link of local9.brenik opened, or the DatabaseNotOpened outcome. Shared with the client
// sheet, which opens the same link on each of its own steps.
std::unique_ptr<db::Connection> OpenDatabaseLink(const QString& localSettingsPath, CreationOutcome& outcome);

// The database link of local9.brenik as a message may show it: its password masked.
QString DatabaseLinkShown(const QString& localSettingsPath);

// Writes the refresh request "UA" to the command file in the data folder of local9.brenik.
void AskForRefresh(const QString& localSettingsPath);

} // namespace calvetta::wizard
