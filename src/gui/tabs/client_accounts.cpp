#include "gui/tabs/client_accounts.h"

#include "gui/tabs/task_texts.h"
#include "storage/recordsets.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

storage::UserRow Plain(const storage::UserRow& stored)
{
    storage::UserRow client = stored;
    for (QString* column : {&client.EMAIL, &client.SUBJECT_SEND, &client.SUBJECT_TESTP})
        *column = storage::AUSERDB::Scramble(*column, storage::ScrambleDirection::Decode, client.LISTID);
    return client;
}

void OpenOn(storage::AUSERDB& table, const QString& userId)
{
    table.m_filter = storage::Filter::Equals(QStringLiteral("USERID"), userId);
    if (!table.OpenTable())
        throw db::DatabaseError(QStringLiteral("TAVO9_USERS cannot be read"));
}

QString Scrambled(const QString& text, const QString& listId)
{
    return storage::AUSERDB::Scramble(text, storage::ScrambleDirection::Encode, listId);
}

constexpr auto kDisabled = static_cast<std::int32_t>(storage::ClientStatus::Disabled);
constexpr auto kEnabled = static_cast<std::int32_t>(storage::ClientStatus::Active);

} // namespace

std::optional<std::vector<storage::UserRow>> ReadClients(db::Connection& database)
{
    storage::AUSERDB table(database);
    table.m_sort = {QStringLiteral("USERNAME"), false};
    if (!table.OpenTable())
        return std::nullopt;
    std::vector<storage::UserRow> clients;
    try {
        for (; !table.IsEOF(); table.MoveNext())
            clients.push_back(Plain(table));
    } catch (const db::DatabaseError&) {
        return std::nullopt;
    }
    return clients;
}

std::optional<storage::UserRow> ReadClientAccount(db::Connection& database, const QString& userId)
{
    storage::AUSERDB table(database);
    OpenOn(table, userId);
    if (table.IsEOF())
        return std::nullopt;
    return Plain(table);
}

QStringList ClientColumns(const storage::UserRow& client, storage::CListChain& lists)
{
    return {client.USERNAME, client.EMAIL, ListText(lists, client.LISTID), client.USERDESC};
}

QStringList ClientDetailRows(const storage::UserRow& client, storage::CListChain& lists,
                             const storage::LanguageTexts& texts)
{
    QString listName = texts[Text::Missing], listAddress = texts[Text::Missing];
    if (const storage::CListRecord* list = lists.Find(client.LISTID)) {
        listName = list->main.name;
        listAddress = list->main.address;
    }
    const Text status = client.USTATUS == kEnabled                    ? Text::ClientEnabled
                        : client.USTATUS == kInstructionPendingStatus ? Text::ClientEnabledInstructionsPending
                                                                      : Text::ClientDisabled;
    return {
        client.USERNAME,
        client.EMAIL,
        client.USERDESC,
        listName,
        listAddress,
        client.SUBJECT_SEND,
        client.SUBJECT_TESTP,
        texts[status],
        texts[client.SENDSEND == 1 ? Text::ClientConfirmationOn : Text::ClientConfirmationOff],
        texts[client.SENDREP == 1 ? Text::ClientReportOn : Text::ClientReportOff],
    };
}

QString AccountText(const storage::UserRow& client)
{
    return QStringLiteral("%1 (%2)").arg(client.USERNAME, client.EMAIL);
}

bool DeleteClient(db::Connection& database, const QString& userId)
{
    storage::AUSERDB table(database);
    OpenOn(table, userId);
    if (table.IsEOF())
        return false;
    table.Delete();
    return true;
}

AccountEdits EditsOf(const storage::UserRow& client)
{
    return {
        .name = client.USERNAME,
        .email = client.EMAIL,
        .description = client.USERDESC,
        .sendPassword = client.SUBJECT_SEND,
        .testPassword = client.SUBJECT_TESTP,
        .enabled = client.USTATUS == kEnabled || client.USTATUS == kInstructionPendingStatus,
        .confirmation = client.SENDSEND == 1,
        .report = client.SENDREP == 1,
    };
}

std::int32_t StatusToStore(bool enabled, std::int32_t statusWhenOpened)
{
    if (!enabled)
        return kDisabled;
    return statusWhenOpened == kInstructionPendingStatus ? kInstructionPendingStatus : kEnabled;
}

bool StoreClientAccount(db::Connection& database, const QString& userId, const QString& listId,
                        const AccountEdits& edits, std::int32_t statusWhenOpened)
{
    storage::AUSERDB table(database);
    OpenOn(table, userId);
    if (table.IsEOF())
        return false;
    table.Edit();
    table.EMAIL = Scrambled(edits.email, listId);
    table.USERDESC = edits.description;
    table.USERNAME = edits.name;
    table.SUBJECT_SEND = Scrambled(edits.sendPassword, listId);
    table.SUBJECT_TESTP = Scrambled(edits.testPassword, listId);
    // The status is written only when the sheet changed it: a resend asked for meanwhile (9), or the
    // service's 1 after it mailed the instruction message, must not be undone by a stale copy.
    if (const std::int32_t status = StatusToStore(edits.enabled, statusWhenOpened);
        status != statusWhenOpened)
        table.USTATUS = status;
    table.SENDREP = edits.report ? 1 : 0;
    table.SENDSEND = edits.confirmation ? 1 : 0;
    table.Update();
    return true;
}

bool RequestInstructionMessage(db::Connection& database, const QString& userId)
{
    storage::AUSERDB table(database);
    OpenOn(table, userId);
    if (table.IsEOF())
        return false;
    table.Edit();
    table.USTATUS = kInstructionPendingStatus;
    table.Update();
    return true;
}

} // namespace calvetta::gui
