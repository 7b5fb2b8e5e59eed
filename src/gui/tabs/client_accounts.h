// The external client accounts as the clients tab shows them, and deleting one. A client's address and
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

} // namespace calvetta::gui
