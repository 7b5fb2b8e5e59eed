// The client row and its default passwords. The status 9 is what the service takes for an account
// that may post.
#include "wizard/client_account.h"

#include "platform/identifier.h"
#include "storage/list_chain.h"
#include "storage/recordsets.h"

#include <algorithm>

#include <QRandomGenerator>

namespace calvetta::wizard {

namespace {

// A new enabled account is due its instruction message.
constexpr auto kEnabledStatus = static_cast<std::int32_t>(storage::ClientStatus::InstructionDue);

// The product of three 32-bit values wraps, as the passwords' form has it.
QString HexProduct(QRandomGenerator& generator)
{
    std::uint32_t product = generator.generate();
    product *= generator.generate();
    product *= generator.generate();
    return QString::number(product, 16).toUpper();
}

} // namespace

SubjectPasswords DefaultSubjectPasswords()
{
    QRandomGenerator& generator = *QRandomGenerator::system();
    SubjectPasswords passwords;
    passwords.send = QStringLiteral("S") + HexProduct(generator);
    passwords.test = QStringLiteral("TP") + HexProduct(generator);
    return passwords;
}

std::vector<ListChoice> LoadListChoices(db::Connection& connection, const QString& localSettingsPath)
{
    storage::CListChain chain;
    std::vector<ListChoice> choices;
    if (!chain.LoadAll(connection, localSettingsPath, storage::ListLoadOptions::Wizard()))
        return choices;
    for (const storage::CListRecord& record : chain.records())
        choices.push_back({record.main.identifier, record.main.name});
    return choices;
}

int ChoiceIndexOf(const std::vector<ListChoice>& choices, const ListChoice& chosen)
{
    const auto found = std::find_if(choices.begin(), choices.end(), [&](const ListChoice& choice) {
        return chosen.listId.isEmpty() ? choice.name == chosen.name : choice.listId == chosen.listId;
    });
    return found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
}

storage::UserRow BuildClientRow(const ClientDraft& draft, const QString& userId)
{
    const auto encode = [&](const QString& plain) {
        return storage::AUSERDB::Scramble(plain, storage::ScrambleDirection::Encode, draft.listId);
    };
    storage::UserRow row;
    row.USERID = userId;
    row.LISTID = draft.listId;
    row.USERNAME = draft.name;
    row.USERDESC = draft.description;
    row.EMAIL = encode(draft.email);
    row.SUBJECT_SEND = encode(draft.sendPassword);
    row.SUBJECT_TESTP = encode(draft.testPassword);
    row.USTATUS = draft.enabled ? kEnabledStatus : static_cast<std::int32_t>(storage::ClientStatus::Disabled);
    row.SENDREP = draft.sendReport ? 1 : 0;
    row.SENDSEND = draft.sendConfirmation ? 1 : 0;
    return row;
}

CreationOutcome CreateClientAccount(db::Connection& connection, const ClientDraft& draft,
                                    const QString& userId)
{
    CreationOutcome outcome{Refusal::None, {}, userId, {}, {}};
    try {
        storage::AUSERDB users(connection);
        if (!users.OpenTable())
            return {Refusal::TableNotOpened, {}, userId, {}, {}};
        users.AddNew();
        static_cast<storage::UserRow&>(users) = BuildClientRow(draft, userId);
        users.Update();
        users.Close();
    } catch (const db::DatabaseError& error) {
        return {Refusal::RowRefused, error.message(), userId, {}, {}};
    }
    return outcome;
}

CreationOutcome FinishClientAccount(const QString& localSettingsPath, const ClientDraft& draft)
{
    CreationOutcome outcome;
    const std::unique_ptr<db::Connection> connection = OpenDatabaseLink(localSettingsPath, outcome);
    if (!connection)
        return outcome;
    outcome = CreateClientAccount(*connection, draft, NewIdentifier());
    if (outcome.refusal == Refusal::TableNotOpened)
        outcome.detail = DatabaseLinkShown(localSettingsPath);
    if (outcome.created())
        AskForRefresh(localSettingsPath);
    return outcome;
}

} // namespace calvetta::wizard
