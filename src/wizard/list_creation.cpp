// The list's row and its member table are written in one transaction: a list without its member table
// would fail every mailing, and a member table without its row is a table nobody can see or remove.
#include "wizard/list_creation.h"

#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/identifier.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/command_file.h"
#include "storage/language.h"
#include "storage/member_table.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "storage/scrambler.h"
#include "storage/stored_connect_string.h"
#include "texts/wizard_texts.h"

namespace calvetta::wizard {

namespace {

const QString kSettings = QStringLiteral("TAVO");
const QString kLinkedSources = QStringLiteral("ELISTS");
const QString kAliasMark = QStringLiteral("=");
constexpr std::int32_t kTimeoutSeconds = 20;
constexpr int kFieldColumns = 15;

QString DataFolder(const QString& localSettingsPath)
{
    const QString folder = Profile(localSettingsPath).ReadString(kSettings, QStringLiteral("DATADIR"));
    return folder.isEmpty() ? folder : WithTrailingSlash(folder);
}

void SetMailSettings(storage::ListRow& row, const WizardContext& servers, const ListDraft& draft)
{
    const IncomingServer& incoming = servers.incoming;
    const OutgoingServer& outgoing = servers.outgoing;
    const auto encode = [&](const QString& plain) {
        return storage::Scramble(plain, storage::ScrambleDirection::Encode, row.LISTID);
    };
    row.SMTPSERVER = outgoing.server;
    row.SMTPPORT = outgoing.port;
    row.SMTPTIMEOUT = kTimeoutSeconds;
    row.SMTPAUTH = static_cast<std::int32_t>(outgoing.mode);
    row.SMTPCHARSET = QStringLiteral("UTF-8");
    row.SMTPUSER = encode(outgoing.sameCredentials ? incoming.user : outgoing.user);
    row.SMTPPASS = encode(outgoing.sameCredentials ? incoming.password : outgoing.password);
    row.POPSERVER = incoming.server;
    row.POPAUTH = static_cast<std::int32_t>(incoming.type);
    row.POPPORT = incoming.port;
    row.POPTIMEOUT = kTimeoutSeconds;
    row.POPUSER = encode(incoming.user);
    row.POPPASS = encode(incoming.password);
    row.REMOVEMSG = static_cast<std::int32_t>(draft.otherMail);
}

// A regular list names its custom fields; a linked list the further columns of its source table.
void SetFieldNames(storage::ListRow& row, const QStringList& names)
{
    const int count = std::min<int>(names.size(), kFieldColumns);
    row.EXTNUMOFIELDS = count;
    for (int number = 1; number <= count; ++number)
        row.FieldName(number) = names.at(number - 1);
}

// Inserts the row and creates the member table; throws db::DatabaseError with the database's words
// for the row, and returns the refusal for anything else.
CreationOutcome WriteList(db::Connection& connection, const storage::ListRow& row, CreationOutcome outcome)
{
    storage::ALISTDB lists(connection);
    if (!lists.OpenTable())
        return {Refusal::TableNotOpened, {}, outcome.listId, outcome.memberTable, {}};
    lists.AddNew();
    static_cast<storage::ListRow&>(lists) = row;
    lists.Update();
    lists.Close();
    QString reason;
    if (!storage::Database::CreateTable(connection, row.DBTABLE, &reason))
        return {Refusal::MemberTableRefused, row.DBTABLE, outcome.listId, outcome.memberTable, reason};
    return outcome;
}

} // namespace

QString StoredConnectString(const QString& connectString)
{
    const QString stored = storage::StoreConnectString(connectString.trimmed());
    return stored.size() > kLongestStoredConnectString ? kConnectStringInSettings : stored;
}

storage::ListRow BuildListRow(const WizardContext& servers, const ListDraft& draft, const QString& listId,
                              std::int64_t now)
{
    storage::ListRow row;
    row.LISTID = listId;
    row.LISTNAME = draft.name;
    row.LISTDESC = draft.description;
    const QString address = draft.address.trimmed().toLower();
    row.LISTEMAIL = draft.alias ? kAliasMark + address : address;
    row.LISTFNAME = draft.friendlyName;
    row.LISTADMINEMAIL = draft.forwardAddress;
    // The handling page may have switched processing on before the user went back and emptied the
    // server: a list without a mailbox has nothing to process.
    row.LISTACTIVE = draft.processIncoming && !servers.incoming.server.trimmed().isEmpty() ? 1 : 0;
    // A linked list's members are someone else's rows: there is no confirmation to wait for.
    row.LISTDOPT = draft.linked ? 0 : 1;
    row.WELCOMEENABLE = 1;
    row.BYEENABLE = 1;
    row.DBTABLE = QStringLiteral("TAVO") + listId;
    if (!draft.linked)
        row.SUBJECTADD = draft.subscribeKeyword;
    row.SUBJECTREMOVE = draft.removeKeyword;
    SetMailSettings(row, servers, draft);
    row.EXTTYPE = draft.linked ? 1 : 0;
    if (draft.linked) {
        row.EXTDBSTR = StoredConnectString(draft.connectString);
        row.EXTDBTABLE = draft.table;
        row.EXTEMAILFIELD = draft.emailColumn;
        SetFieldNames(row, draft.selectedColumns);
    } else {
        SetFieldNames(row, draft.customFields);
    }
    row.LISTDATE = now;
    return row;
}

CreationOutcome CreateList(db::Connection& connection, const WizardContext& servers, const ListDraft& draft,
                           const QString& listId, const QString& sharedSettings)
{
    const storage::ListRow row = BuildListRow(servers, draft, listId, Clock::NowSeconds());
    CreationOutcome outcome{Refusal::None, {}, listId, row.DBTABLE, {}};
    const bool keptInSettings = row.EXTDBSTR == kConnectStringInSettings && draft.linked;
    try {
        db::Transaction transaction(connection, db::TransactionKind::Write);
        outcome = WriteList(connection, row, outcome);
        if (!outcome.created())
            return outcome; // the transaction rolls back
        if (keptInSettings &&
            !Profile(sharedSettings)
                 .Write(kLinkedSources, listId, storage::StoreConnectString(draft.connectString.trimmed())))
            return {Refusal::SettingsNotWritten, sharedSettings, listId, row.DBTABLE, {}};
        transaction.Commit();
    } catch (const db::DatabaseError& error) {
        if (keptInSettings)
            Profile(sharedSettings).RemoveKey(kLinkedSources, listId);
        return {Refusal::RowRefused, error.message(), listId, row.DBTABLE, {}};
    }
    return outcome;
}

std::unique_ptr<db::Connection> OpenDatabaseLink(const QString& localSettingsPath, CreationOutcome& outcome)
{
    const QString link = storage::ReadDatabaseLink(localSettingsPath);
    try {
        if (!link.isEmpty())
            return db::Connection::Open(link);
    } catch (const db::DatabaseError& error) {
        outcome.reason = db::MaskPassword(error.message());
    }
    outcome.refusal = Refusal::DatabaseNotOpened;
    outcome.detail = db::MaskPassword(link);
    return nullptr;
}

QString DatabaseLinkShown(const QString& localSettingsPath)
{
    return db::MaskPassword(storage::ReadDatabaseLink(localSettingsPath));
}

void AskForRefresh(const QString& localSettingsPath)
{
    // DATADIR is used as the main program wrote it, with its slash; a hand-edited one without it
    // still leads into the folder.
    storage::CommandFile(DataFolder(localSettingsPath)).WriteGuiCommand(storage::GuiCommand::RefreshAll);
}

CreationOutcome FinishList(const QString& localSettingsPath, const WizardContext& servers,
                           const ListDraft& draft)
{
    CreationOutcome outcome;
    const std::unique_ptr<db::Connection> connection = OpenDatabaseLink(localSettingsPath, outcome);
    if (!connection)
        return outcome;
    const QString sharedSettings =
        DataFolder(localSettingsPath) + QLatin1String(storage::kSharedSettingsFile);
    outcome = CreateList(*connection, servers, draft, NewIdentifier(), sharedSettings);
    if (outcome.refusal == Refusal::TableNotOpened)
        outcome.detail = DatabaseLinkShown(localSettingsPath);
    if (outcome.created())
        AskForRefresh(localSettingsPath);
    return outcome;
}

namespace {

// The message of the refusal itself, before the database's own words.
RefusalMessage DescribeRefusalItself(const CreationOutcome& outcome, const storage::LanguageTexts& texts)
{
    switch (outcome.refusal) {
    case Refusal::None:
        return {};
    case Refusal::DatabaseNotOpened:
        return {QStringLiteral("Error: Could not open database connection: %1").arg(outcome.detail),
                QStringLiteral("Error")};
    case Refusal::TableNotOpened:
        return {QStringLiteral("Error:") + outcome.detail, {}};
    case Refusal::RowRefused:
        return {outcome.detail, QStringLiteral("CREATE TABLE")};
    case Refusal::MemberTableRefused:
        return {texts.Format(Text::MemberTableRefused, {outcome.detail}),
                QStringLiteral("Error CREATE_TABLE")};
    case Refusal::SettingsNotWritten:
        return {texts.Format(Text::SettingsNotWritten, {outcome.detail}), QStringLiteral("Error")};
    }
    return {};
}

} // namespace

RefusalMessage DescribeRefusal(const CreationOutcome& outcome, const storage::LanguageTexts& texts)
{
    RefusalMessage message = DescribeRefusalItself(outcome, texts);
    if (!outcome.reason.isEmpty())
        message.text += QStringLiteral("\n\n") + outcome.reason;
    return message;
}

} // namespace calvetta::wizard
