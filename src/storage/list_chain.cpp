// The one list loader of all programs, and the main program's writing back of its settings pages.
#include "storage/list_chain.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/language.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "storage/scrambler.h"
#include "storage/stored_connect_string.h"
#include "texts/storage_texts.h"

#include <algorithm>
#include <iterator>

namespace calvetta::storage {

namespace {

constexpr int kDataFolderChars = 1024;
constexpr int kConnectStringChars = 10000;
constexpr int kFieldNameColumns = 15;
const QString kAliasMark = QStringLiteral("=");
const QString kConnectStringInSettings = QStringLiteral("INI");

// A linked list's long connect string lives in config9.brenik [ELISTS] under the list's identifier.
// Without a data folder there is no such file, and the list has no connect string.
QString ResolveConnectString(const QString& stored, const QString& listId, const QString& sharedSettings)
{
    const QString connectString = stored.trimmed();
    if (connectString != kConnectStringInSettings)
        return ReadConnectString(connectString);
    if (sharedSettings.isEmpty())
        return {};
    return ReadConnectString(
        Profile(sharedSettings).ReadString(QStringLiteral("ELISTS"), listId, {}, kConnectStringChars));
}

struct LimitColumns
{
    std::int32_t ListRow::*stored;
    std::int32_t ListSmtpSettings::*held;
    const std::vector<int>& (*choices)();
};

// The two pairs of limits: at most so many messages in so many hours, and a pause of so many seconds
// after so many messages.
const LimitColumns kLimitColumns[] = {
    {&ListRow::EXTSERVERMAXCON, &ListSmtpSettings::limitMessages, &LimitTables::Messages},
    {&ListRow::EXTSERVERPAUSE, &ListSmtpSettings::limitHours, &LimitTables::Hours},
    {&ListRow::EXTSERVERMAXCON2, &ListSmtpSettings::pauseAfter, &LimitTables::PauseAfter},
    {&ListRow::EXTSERVERPAUSE2, &ListSmtpSettings::pauseSeconds, &LimitTables::PauseSeconds},
};

CListRecord RecordFromRow(const ListRow& row, const ListLoadOptions& options, const QString& sharedSettings)
{
    const auto decode = [&](const QString& stored) {
        return Scramble(stored, ScrambleDirection::Decode, row.LISTID);
    };
    CListRecord record;
    record.main.name = row.LISTNAME;
    record.main.description = row.LISTDESC;
    record.pop.alias = row.LISTEMAIL.startsWith(kAliasMark);
    record.main.address = record.pop.alias ? row.LISTEMAIL.mid(kAliasMark.size()) : row.LISTEMAIL;
    record.main.created = row.LISTDATE;
    record.main.adminAddress = row.LISTADMINEMAIL;
    record.main.friendlyName = row.LISTFNAME;
    record.main.identifier = row.LISTID;
    record.main.active = row.LISTACTIVE;
    record.doubleOptIn = row.LISTDOPT;
    record.ownConfirmation = row.ADDDOPTFILE;
    record.removeFlag = row.REMOVEDOPTFILE;
    record.welcome = row.WELCOMEENABLE;
    record.goodbye = row.BYEENABLE;
    record.error = row.ERRORENABLE;
    record.recipients = row.DBRECIPIS;
    record.memberTable = row.DBTABLE;
    record.subscribeKeyword = row.SUBJECTADD;
    record.removeKeyword = row.SUBJECTREMOVE;

    record.smtp.server = row.SMTPSERVER;
    record.smtp.charset = options.charset; // the stored SMTPCHARSET is not read
    record.smtp.port = row.SMTPPORT;
    record.smtp.mode = row.SMTPAUTH;
    record.smtp.timeout = row.SMTPTIMEOUT;
    record.smtp.user = decode(row.SMTPUSER);
    record.smtp.password = decode(row.SMTPPASS);

    record.pop.server = row.POPSERVER;
    SetMailboxFlags(record.pop, row.POPAUTH);
    record.pop.port = row.POPPORT;
    record.pop.user = decode(row.POPUSER);
    record.pop.password = decode(row.POPPASS);
    record.pop.otherMail = row.REMOVEMSG;
    record.pop.timeout = row.POPTIMEOUT;

    record.ext.kind = row.EXTTYPE;
    record.ext.connectString = ResolveConnectString(row.EXTDBSTR, row.LISTID, sharedSettings);
    record.ext.emailColumn = row.EXTEMAILFIELD;
    record.ext.fieldCount = row.EXTNUMOFIELDS;
    record.ext.table = row.EXTDBTABLE;
    for (int number = 1; number <= kFieldNameColumns && number <= row.EXTNUMOFIELDS; ++number)
        record.ext.fieldNames << row.FieldName(number);

    // POP before SMTP logs in to the mailbox, so the mailbox account is the sending account.
    if (record.smtp.mode == static_cast<std::int32_t>(SmtpMode::PopBeforeSmtp)) {
        record.smtp.user = record.pop.user;
        record.smtp.password = record.pop.password;
    }

    for (const LimitColumns& limit : kLimitColumns) {
        const std::int32_t stored = row.*limit.stored;
        record.smtp.*limit.held = options.limits == ListLoadOptions::Limits::ChoiceIndexes
                                      ? LimitTables::IndexOf(limit.choices(), stored)
                                      : stored;
    }
    return record;
}

void WriteRecordToRow(CListRecord& record, ListRow& row, ListLoadOptions::Limits limits)
{
    const auto encode = [&](const QString& plain) {
        return Scramble(plain, ScrambleDirection::Encode, record.main.identifier);
    };
    row.LISTNAME = record.main.name;
    row.LISTDESC = record.main.description;
    row.LISTEMAIL = record.pop.alias ? kAliasMark + record.main.address : record.main.address;
    row.LISTADMINEMAIL = record.main.adminAddress;
    row.LISTFNAME = record.main.friendlyName;
    row.LISTACTIVE = record.main.active;
    row.LISTDOPT = record.doubleOptIn;
    row.ADDDOPTFILE = record.ownConfirmation;
    row.REMOVEDOPTFILE = record.removeFlag;
    row.ERRORENABLE = record.error;
    row.WELCOMEENABLE = record.welcome;
    row.BYEENABLE = record.goodbye;
    row.DBRECIPIS = record.recipients;
    row.SUBJECTADD = record.subscribeKeyword;
    row.SUBJECTREMOVE = record.removeKeyword;
    row.SMTPSERVER = record.smtp.server;
    row.SMTPCHARSET = record.smtp.charset;
    row.SMTPPORT = record.smtp.port;
    row.SMTPAUTH = record.smtp.mode;
    row.SMTPTIMEOUT = record.smtp.timeout;
    row.SMTPUSER = encode(record.smtp.user);
    row.SMTPPASS = encode(record.smtp.password);
    row.POPSERVER = record.pop.server;
    row.POPAUTH = MailboxKind(record.pop);
    row.POPPORT = record.pop.port;
    row.POPUSER = encode(record.pop.user);
    row.POPPASS = encode(record.pop.password);
    row.REMOVEMSG = record.pop.otherMail;
    row.POPTIMEOUT = record.pop.timeout;

    // Only the names in use are written; the columns after them keep what they hold.
    const int names = std::min(static_cast<int>(record.ext.fieldNames.size()), kFieldNameColumns);
    record.ext.fieldCount = names;
    row.EXTNUMOFIELDS = names;
    for (int number = 1; number <= names; ++number)
        row.FieldName(number) = record.ext.fieldNames[number - 1];

    std::int32_t values[std::size(kLimitColumns)];
    for (std::size_t i = 0; i < std::size(kLimitColumns); ++i) {
        const LimitColumns& limit = kLimitColumns[i];
        const std::int32_t held = record.smtp.*limit.held;
        values[i] = limits == ListLoadOptions::Limits::ChoiceIndexes
                        ? LimitTables::ValueAt(limit.choices(), held)
                        : held;
    }
    // A pair with a zero in it means no limit, and is stored as two zeros.
    for (std::size_t pair = 0; pair < std::size(kLimitColumns); pair += 2)
        if (values[pair] == 0 || values[pair + 1] == 0)
            values[pair] = values[pair + 1] = 0;
    for (std::size_t i = 0; i < std::size(kLimitColumns); ++i)
        row.*kLimitColumns[i].stored = values[i];
}

} // namespace

ListLoadOptions ListLoadOptions::MainProgram()
{
    ListLoadOptions options;
    options.limits = Limits::ChoiceIndexes;
    options.checkSharedMailboxes = true;
    return options;
}

ListLoadOptions ListLoadOptions::Service()
{
    return {};
}

ListLoadOptions ListLoadOptions::Editor()
{
    // The editor's mail sessions name the message charset as the list settings store it.
    ListLoadOptions options;
    options.charset = QStringLiteral("UTF-8");
    options.byNameDescending = true;
    options.needsDataFolder = true;
    return options;
}

ListLoadOptions ListLoadOptions::Wizard()
{
    ListLoadOptions options;
    options.charset = QStringLiteral("UTF-8");
    return options;
}

bool CListChain::LoadAll(db::Connection& connection, const QString& localSettingsPath,
                         const ListLoadOptions& options, const LanguageTexts* texts,
                         const std::function<void(const QString&)>& log)
{
    FreeAll();
    m_limits = options.limits;

    const QString dataFolder = WithTrailingSlash(
        Profile(localSettingsPath)
            .ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), {}, kDataFolderChars));
    if (dataFolder.isEmpty() && options.needsDataFolder)
        return false;
    const QString sharedSettings =
        dataFolder.isEmpty() ? QString() : dataFolder + QLatin1String(kSharedSettingsFile);

    ALISTDB lists(connection);
    if (options.byNameDescending)
        lists.m_sort = Sort{QStringLiteral("LISTNAME"), true};
    if (!lists.OpenTable())
        return false;
    for (; !lists.IsEOF(); lists.MoveNext()) {
        m_records.insert(m_records.begin(), RecordFromRow(lists, options, sharedSettings));
        if (options.checkSharedMailboxes)
            CheckSharedMailboxes(m_records.front(), texts, log);
    }
    lists.Close();
    return true;
}

void CListChain::CheckSharedMailboxes(CListRecord& added, const LanguageTexts* texts,
                                      const std::function<void(const QString&)>& log)
{
    if (added.main.active == 0)
        return;
    const LanguageTexts& table = texts ? *texts : LanguageStrings();
    const auto report = [&](Text text, const QString& value) {
        if (log)
            log(table.Format(text, {value}));
    };

    // Two lists that read one mailbox would each take the other's mail: with one address the
    // messages cannot be told apart, so both lists stop; with two, each must look at the To header.
    bool deactivate = false;
    if (!added.pop.server.isEmpty())
        for (CListRecord& other : m_records) {
            if (&other == &added || other.main.active == 0 || other.pop.server != added.pop.server ||
                other.pop.user != added.pop.user)
                continue;
            if (other.main.address == added.main.address) {
                report(Text::SharedMailboxAddress, added.main.address);
                deactivate = true;
                report(Text::SharedMailboxDeactivated, other.main.name);
                other.main.active = 0;
            } else {
                other.pop.alias = true;
                added.pop.alias = true;
            }
        }
    // Mail forwarded to the administrator would come straight back to the list.
    if (added.main.adminAddress == added.main.address) {
        report(Text::AdminAddressIsListAddress, added.main.address);
        deactivate = true;
    }
    if (deactivate) {
        added.main.active = 0;
        report(Text::ListDeactivated, added.main.name);
    }
}

bool CListChain::SaveAll(db::Connection& connection)
{
    ALISTDB lists(connection);
    if (!lists.OpenTable())
        return false;
    for (CListRecord& record : m_records) {
        lists.m_filter = Filter::Equals(QStringLiteral("LISTID"), record.main.identifier);
        if (!lists.Requery())
            return false;
        if (lists.IsEOF())
            continue; // the list was deleted meanwhile: it is not added again
        lists.Edit();
        WriteRecordToRow(record, lists, m_limits);
        lists.Update();
    }
    lists.Close();
    return true;
}

CListRecord* CListChain::Find(const QString& listId)
{
    for (CListRecord& record : m_records)
        if (record.main.identifier == listId)
            return &record;
    return nullptr;
}

const CListRecord* CListChain::FindLast(const QString& listId) const
{
    for (auto record = m_records.rbegin(); record != m_records.rend(); ++record)
        if (record->main.identifier == listId)
            return &*record;
    return nullptr;
}

} // namespace calvetta::storage
