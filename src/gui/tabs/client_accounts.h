// The external client accounts as the clients tab and the account sheet show them, storing the sheet's
// edits, and deleting one. A client's address and
// passwords are stored scrambled with its list's LISTID; everything here shows them plain.
#pragma once

#include "platform/database/connection.h"
#include "storage/language.h"
#include "storage/list_chain.h"
#include "storage/records.h"

#include <optional>
#include <vector>

namespace calvetta::gui {

// Every client in name order, its scrambled columns plain; nullopt when the table cannot be read.
std::optional<std::vector<storage::UserRow>> ReadClients(db::Connection& database);

// The client's row, plain; nullopt when it is gone. Throws db::DatabaseError when the table cannot be
// read.
std::optional<storage::UserRow> ReadClientAccount(db::Connection& database, const QString& userId);

// Name, address, list and description, in column order.
QStringList ClientColumns(const storage::UserRow& client, storage::CListChain& lists);

// The ten detail lines: name, address, description, list name and address, both passwords, status,
// confirmation and report. A list that is gone reads as the missing text.
QStringList ClientDetailRows(const storage::UserRow& client, storage::CListChain& lists,
                             const storage::LanguageTexts& texts);

// "name (address)", as the log names an account.
QString AccountText(const storage::UserRow& client);

// Deletes the client's row: false when it was gone already. Throws db::DatabaseError when the table
// cannot be read or refuses.
bool DeleteClient(db::Connection& database, const QString& userId);

// What the account sheet edits of a client, plain.
struct AccountEdits
{
    QString name, email, description, sendPassword, testPassword;
    bool enabled = false, confirmation = false, report = false;
};

AccountEdits EditsOf(const storage::UserRow& client);

// USTATUS of an enabled account whose instruction message the service is to mail again.
inline constexpr auto kInstructionPendingStatus =
    static_cast<std::int32_t>(storage::ClientStatus::InstructionDue);

// USTATUS as stored from the sheet: 0 disabled; an enabled account keeps a pending instruction message
// (9) that it had when the sheet opened, and is otherwise 1.
std::int32_t StatusToStore(bool enabled, std::int32_t statusWhenOpened);

// Writes the edits into the client's row, the address and passwords scrambled with `listId`; only the
// columns that the sheet edits are written, USTATUS only when it differs from its value when the sheet
// opened. False when the row is gone. Throws db::DatabaseError when
// the table cannot be read or refuses.
bool StoreClientAccount(db::Connection& database, const QString& userId, const QString& listId,
                        const AccountEdits& edits, std::int32_t statusWhenOpened);

// Asks the service to mail the client's instruction message again at its next synchronisation
// (USTATUS 9). False when the row is gone; throws db::DatabaseError as StoreClientAccount does.
bool RequestInstructionMessage(db::Connection& database, const QString& userId);

} // namespace calvetta::gui
